#include "notebook/RecipeCategories.h"

#include "notebook/KeptText.h"
#include "platform/StoreMessages.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

#include <algorithm>

namespace notebook {

namespace {

std::string folded(std::string_view s)
{
    return text::toLowerCp1252(text::stripAccents(s));
}

void sortNames(RecipeCategories::Names &names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string &a, const std::string &b) { return captionLess(a, b); });
}

// Where the list holds the name, letter case aside; end when it does not.
RecipeCategories::Names::iterator findName(RecipeCategories::Names &names, std::string_view name)
{
    return std::find_if(names.begin(), names.end(), [name](const std::string &entry) {
        return text::equalsIgnoreCase(entry, name);
    });
}

void insertSorted(RecipeCategories::Names &names, std::string name)
{
    const auto at = std::upper_bound(
        names.begin(), names.end(), name,
        [](const std::string &a, const std::string &b) { return captionLess(a, b); });
    names.insert(at, std::move(name));
}

QString forbiddenCharacterRefusal()
{
    return QStringLiteral("Categoria inválida: o nome de uma categoria não pode conter \";\", "
                          "quebra de linha, tabulação nem outro caractere de controle. Escolha "
                          "um outro nome para esta categoria");
}

} // namespace

bool captionLess(std::string_view a, std::string_view b)
{
    const std::string fa = folded(a);
    const std::string fb = folded(b);
    if (fa != fb) {
        return std::lexicographical_compare(
            fa.begin(), fa.end(), fb.begin(), fb.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    }
    return a < b;
}

QString categoryRefusal(std::string_view category)
{
    // Compared as unsigned bytes, a prefix being the smaller: whatever sorts at or before
    // the reserved entry would be mistaken for it or sort above it.
    const bool beforeReserved = !std::lexicographical_compare(
        allRecipesCaption.begin(), allRecipesCaption.end(), category.begin(), category.end(),
        [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    // A no-break space sorts after the reserved entry but is no letter either.
    if (beforeReserved || static_cast<unsigned char>(category.front()) == 0xA0) {
        return QStringLiteral("Categoria inválida: o nome de uma categoria começa com uma letra. "
                              "Escolha um outro nome para esta categoria");
    }
    if (category.find(';') != std::string_view::npos || hasControlCharacter(category)) {
        return forbiddenCharacterRefusal();
    }
    return {};
}

void RecipeCategories::setRecipeCategories(Names names)
{
    m_recipe = std::move(names);
    sortNames(m_recipe);
}

void RecipeCategories::setAvailableCategories(Names names)
{
    m_available = std::move(names);
    sortNames(m_available);
}

bool RecipeCategories::give(int index)
{
    if (index < 0 || index >= static_cast<int>(m_available.size())) {
        return false;
    }
    std::string name = m_available[static_cast<std::size_t>(index)];
    m_available.erase(m_available.begin() + index);
    if (findName(m_recipe, name) == m_recipe.end()) {
        insertSorted(m_recipe, std::move(name));
    }
    return true;
}

bool RecipeCategories::takeAway(int index)
{
    if (index < 0 || index >= static_cast<int>(m_recipe.size())) {
        return false;
    }
    std::string name = m_recipe[static_cast<std::size_t>(index)];
    m_recipe.erase(m_recipe.begin() + index);
    if (findName(m_available, name) == m_available.end()) {
        insertSorted(m_available, std::move(name));
    }
    return true;
}

RecipeCategories::Typed RecipeCategories::giveTyped(std::string_view typed, std::string *trimmedOut,
                                                    QString *status)
{
    const std::string trimmed = text::trim(typed);
    if (trimmedOut != nullptr) {
        *trimmedOut = trimmed;
    }
    // A control character is refused even where trimming would drop it: it was typed (or
    // pasted) as part of the name, it is no blank.
    const QString refusal =
        hasControlCharacter(typed) ? forbiddenCharacterRefusal() : categoryRefusal(trimmed);
    if (!refusal.isEmpty()) {
        m_dialogs.showMessage(refusal, platform::Dialogs::Icon::Warning);
        return Typed::Refused;
    }
    if (findName(m_recipe, trimmed) == m_recipe.end()) {
        insertSorted(m_recipe, trimmed);
    }
    if (const auto it = findName(m_available, trimmed); it != m_available.end()) {
        m_available.erase(it);
    }
    if (status != nullptr) {
        *status = platform::fromCp1252(trimmed) + QStringLiteral(" acrescentada à receita");
    }
    return Typed::Given;
}

void RecipeCategories::giveRemembered(QString *status)
{
    m_recipe.clear();
    const Names remembered = m_remembered;
    for (const auto &name : remembered) {
        (void)giveTyped(name, nullptr, status);
    }
}

} // namespace notebook
