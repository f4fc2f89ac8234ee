#include "store/TReceita.h"

#include "store/IndexFormat.h"
#include "store/Messages.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

#include <algorithm>
#include <cassert>

namespace store {

void TReceita::addCategory(std::string_view category)
{
    if (!hasCategory(category)) {
        m_categories.emplace_back(text::trimView(category));
    }
}

void TReceita::addObject(std::string_view line)
{
    const std::string_view kind = fieldView(line, 1);
    if (kind == index::richTextObject) {
        m_richTexts.emplace_back(line);
    } else if (kind == index::imageObject) {
        m_images.emplace_back(line);
    }
}

std::string_view TReceita::getRichText(int i) const
{
    assert(i >= 0 && i < countRichTexts());
    return m_richTexts[static_cast<std::size_t>(i)];
}

std::string_view TReceita::getImage(int i) const
{
    assert(i >= 0 && i < countImages());
    return m_images[static_cast<std::size_t>(i)];
}

bool TReceita::hasCategory(std::string_view category) const
{
    return std::any_of(m_categories.begin(), m_categories.end(), [category](const auto &c) {
        return c == category || text::equalsIgnoreCase(c, category);
    });
}

std::string TReceita::getCategory(int i, Messages &messages) const
{
    if (i >= 0 && i < countCategories()) {
        return std::string(m_categories[static_cast<std::size_t>(i)]);
    }
    messages.showMessage("OUT OF RANGE ERROR :: categoria Out of Range");
    return "Geral[?]";
}

void TReceita::clear()
{
    m_categories.clear();
    m_richTexts.clear();
    m_images.clear();
}

} // namespace store
