#include "store/TReceitas.h"

#include "store/Messages.h"
#include "store/TStringTokenizer.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Random.h"
#include "text/Strings.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace store {

namespace {

constexpr std::string_view recipeMarker = "[recName]";
constexpr int splashEvery = 200;

std::string notFoundMessage(std::string_view name, std::string_view tail)
{
    return text::utf8ToCp1252(" ERROR :: Impossível obter receita :: Nome da Receita=")
           + std::string(name) + text::utf8ToCp1252(tail);
}

} // namespace

TReceitas::TReceitas(std::filesystem::path installDir, Messages &messages)
    : m_installDir(std::move(installDir)), m_messages(messages)
{
}

void TReceitas::setProgressDisplay(SplashImage *image, ProgressBar *bar, text::Random *random)
{
    m_splashImage = image;
    m_progressBar = bar;
    m_random = random;
}

std::filesystem::path TReceitas::indexPath() const
{
    return m_installDir / "dados" / "rdg" / "index.rdg";
}

namespace {

// Lines holding the marker anywhere: one search through the whole text, skipping to the
// next line after each hit.
std::size_t countMarkedLines(std::string_view content)
{
    std::size_t count = 0;
    const char *p = content.data();
    const char *const end = p + content.size();
    while (p < end) {
        const auto *hit = static_cast<const char *>(::memmem(
            p, static_cast<std::size_t>(end - p), recipeMarker.data(), recipeMarker.size()));
        if (hit == nullptr) {
            break;
        }
        ++count;
        p = hit + recipeMarker.size();
        while (p < end && *p != '\r' && *p != '\n') {
            ++p;
        }
    }
    return count;
}

} // namespace

Status TReceitas::load()
{
    std::string error;
    if (!m_content.read(indexPath(), &error)) {
        return Status::failure(Status::Kind::ReadFailed, error);
    }
    const std::string_view content = m_content.view();
    if (content.size() >= Item::categoryBit) {
        return Status::failure(Status::Kind::ReadFailed,
                               "O índice de receitas é grande demais: " + indexPath().string());
    }
    m_categories.clear();
    m_entries.clear();
    m_items.clear();
    m_records.clear();

    // Any line holding the marker counts, wherever it stands; records past the last real
    // "[recName]" line stay empty.
    const std::size_t count = countMarkedLines(content);
    m_entries.reserve(count);
    m_items.reserve(count * 4); // a writer's recipe has three or four lines besides its name

    const std::filesystem::path pictureDir = m_installDir / "dados" / "rdg" / "img";
    std::vector<std::string> pictures;
    int nextPictureAt = 0;
    if (m_progressBar != nullptr) {
        m_progressBar->setPosition(0);
        m_progressBar->setMaximum(static_cast<int>(count));
        pictures = text::listFiles(pictureDir, "*.jpg");
    }

    Entry *current = nullptr;
    std::unordered_set<std::string_view> seenCategories; // views into the file's bytes
    text::forEachLine(content, [&](std::string_view line) {
        if (line.empty() || line.front() != '[') {
            return; // no kind of line the grammar knows
        }
        const std::string_view kind = fieldView(line, 0);
        if (kind == recipeMarker) {
            current = &m_entries.emplace_back();
            current->name = spanOf(fieldView(line, 1));
            current->firstItem = static_cast<std::uint32_t>(m_items.size());
            if (m_progressBar != nullptr) {
                m_progressBar->setPosition(m_progressBar->position() + 1);
                if (m_progressBar->position() >= nextPictureAt) {
                    if (!pictures.empty() && m_splashImage != nullptr && m_random != nullptr) {
                        m_random->randomize();
                        const auto pick =
                            m_random->below(static_cast<std::uint32_t>(pictures.size()));
                        m_splashImage->showPicture(pictureDir / text::diskName(pictures[pick]));
                    }
                    nextPictureAt += splashEvery;
                }
            }
        } else if (current == nullptr) {
            return; // before the first recipe: belongs to none
        } else if (kind == "[catName]") {
            const std::string_view category = fieldView(line, 1);
            const Span where = spanOf(category);
            m_items.push_back({where.offset, where.length | Item::categoryBit});
            ++current->itemCount;
            // Most lines repeat a category exactly as it was seen before: those are known
            // without comparing letter case against every category.
            if (seenCategories.contains(category)) {
                return;
            }
            const bool known = std::any_of(
                m_categories.begin(), m_categories.end(), [category](const std::string &c) {
                    return c == category || text::equalsIgnoreCase(c, category);
                });
            if (!known) {
                m_categories.emplace_back(category);
            }
            seenCategories.insert(category);
        } else if (kind == "[OBJ]") {
            const Span where = spanOf(line);
            m_items.push_back({where.offset, where.length});
            ++current->itemCount;
        }
    });
    m_entries.resize(count);
    m_records.resize(count);
    return {};
}

TReceitas::Span TReceitas::spanOf(std::string_view part) const
{
    if (part.empty()) {
        return {}; // a missing field is no place in the file
    }
    return {static_cast<std::uint32_t>(part.data() - m_content.view().data()),
            static_cast<std::uint32_t>(part.size())};
}

std::string_view TReceitas::textOf(Span span) const
{
    return m_content.view().substr(span.offset, span.length);
}

const TReceita &TReceitas::record(std::size_t n) const
{
    std::unique_ptr<TReceita> &built = m_records[n];
    if (!built) {
        const Entry &entry = m_entries[n];
        built = std::make_unique<TReceita>();
        built->setName(textOf(entry.name));
        for (std::uint32_t i = 0; i < entry.itemCount; ++i) {
            const Item &item = m_items[entry.firstItem + i];
            const Span span{item.offset, item.lengthAndKind & ~Item::categoryBit};
            if ((item.lengthAndKind & Item::categoryBit) != 0) {
                built->addCategory(textOf(span));
            } else {
                built->addObject(textOf(span));
            }
        }
    }
    return *built;
}

const TReceita &TReceitas::getRecipe(int nR) const
{
    if (static_cast<unsigned>(nR) < getCount()) {
        return record(static_cast<std::size_t>(nR));
    }
    applicationWillExit(
        m_messages,
        text::utf8ToCp1252(
            " ERROR :: Impossível obter receita :: nR > nReceitas\n\nApplication Will Exit"));
    static const TReceita none;
    return m_entries.empty() ? none : record(0);
}

int TReceitas::indexOfName(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (textOf(m_entries[i].name) == name) {
            return static_cast<int>(i);
        }
    }
    m_messages.showMessage(
        notFoundMessage(name, "\n\nRetornando [receita 0]\n\nESTA RECEITA FOI EXCLUÍDA."));
    return 0;
}

std::vector<int> TReceitas::recipeNumbersOfCategory(std::string_view category) const
{
    const std::string_view trimmed = text::trimView(category);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (record(i).hasCategory(trimmed)) {
            numbers.push_back(static_cast<int>(i));
        }
    }
    return numbers;
}

std::vector<std::string> TReceitas::getRecipesOfCategory(std::string_view category) const
{
    std::vector<std::string> numbers;
    for (int n : recipeNumbersOfCategory(category)) {
        numbers.push_back(std::to_string(n));
    }
    return numbers;
}

bool TReceitas::existsName(std::string_view name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [this, name](const Entry &e) { return textOf(e.name) == name; });
}

void TReceitas::copyRecipe(std::string_view name, TReceita &target) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [this, name](const Entry &e) { return textOf(e.name) == name; });
    if (found == m_entries.end()) {
        applicationWillExit(m_messages, notFoundMessage(name, "\n\nApplication Will Exit"));
        return;
    }
    // A copy: the target may be a record of this collection.
    const TReceita source = record(static_cast<std::size_t>(found - m_entries.begin()));
    target.clear();
    target.setName(name);
    for (const auto &category : source.getCategories()) {
        target.addCategory(category);
    }
    for (int i = 0; i < source.countRichTexts(); ++i) {
        target.addObject(source.getRichText(i));
    }
    for (int i = 0; i < source.countImages(); ++i) {
        target.addObject(source.getImage(i));
    }
}

} // namespace store
