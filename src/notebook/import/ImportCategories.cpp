#include "notebook/import/ImportCategories.h"

#include "notebook/import/RecipeImport.h"
#include "store/IndexFormat.h"
#include "text/Cp1252.h"
#include "text/Strings.h"

#include <algorithm>
#include <unordered_set>

namespace notebook::import {

namespace {

// One word, small and without accents, in a form its singular and plural share. Both sides
// of a comparison go through here, so the form need not be a word: "licor" and "licores"
// both give "licor", "mousse" and "mousses" both "mouss".
std::string singular(std::string word)
{
    if (word.size() <= 3) { // "sem", "de", "gás": too short to tell a plural
        return word;
    }
    const auto cut = [&word](std::size_t n, std::string_view with) {
        word.resize(word.size() - n);
        word += with;
    };
    if (word.ends_with("oes") || word.ends_with("aes") || word.ends_with("aos")) {
        cut(3, "ao"); // pães, pão; limões, limão
        return word;
    }
    if (word.ends_with("ns")) {
        cut(2, "m"); // pudins, pudim
        return word;
    }
    if (word.size() > 4
        && (word.ends_with("ais") || word.ends_with("eis") || word.ends_with("ois")
            || word.ends_with("uis"))) {
        cut(2, "l"); // pastéis, pastel; tradicionais, tradicional
        return word;
    }
    if (word.ends_with('y')) {
        cut(1, "ie"); // pastry, as pastries below
    }
    if (word.ends_with('s') && !word.ends_with("ss")) {
        cut(1, ""); // bolos, doces, cookies
    }
    // The -es plural after r, z, s, x, h: licores, arrozes, peixes, dishes.
    if (word.size() > 3 && word.ends_with('e')) {
        const char before = word[word.size() - 2];
        if (before == 'r' || before == 'z' || before == 's' || before == 'x' || before == 'h') {
            cut(1, "");
        }
    }
    return word;
}

} // namespace

std::string categoryKey(std::string_view cp1252)
{
    const std::string folded = text::stripAccents(text::toLowerCp1252(cp1252));
    std::string key;
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && (folded[i] == ' ' || folded[i] == '\t')) {
            ++i;
        }
        std::size_t end = i;
        while (end < folded.size() && folded[end] != ' ' && folded[end] != '\t') {
            ++end;
        }
        if (end > i) {
            if (!key.empty()) {
                key.push_back(' ');
            }
            key += singular(folded.substr(i, end - i));
        }
        i = end;
    }
    return key;
}

bool CategoryChoice::keeps(std::string_view key, CategoryKind kind, bool isNew) const
{
    if (const auto it = m_decided.find(std::string(key)); it != m_decided.end()) {
        return it->second;
    }
    switch (policy) {
    case CategoryPolicy::All: return true;
    case CategoryPolicy::Own: return kind == CategoryKind::Own;
    case CategoryPolicy::None: return kind == CategoryKind::Own && !isNew;
    }
    return false;
}

void CategoryChoice::decide(const std::vector<CategoryOffer> &offers)
{
    for (const CategoryOffer &offer : offers) {
        m_decided[categoryKey(offer.name)] = offer.keep;
    }
}

void CategoryTally::add(const ImportedRecipe &recipe)
{
    std::unordered_set<std::string> counted; // a recipe counts once per category
    const auto addKind = [&](const QStringList &categories, CategoryKind kind) {
        for (const QString &category : categories) {
            std::optional<std::string> name = notebookCategory(category);
            if (!name) {
                continue;
            }
            std::string key = categoryKey(*name);
            auto [it, fresh] = m_byKey.try_emplace(key, m_seen.size());
            if (fresh) {
                m_seen.push_back({std::move(*name), kind, 0});
            }
            Seen &seen = m_seen[it->second];
            seen.kind = std::min(seen.kind, kind); // the recipe's own category weighs most
            if (counted.insert(std::move(key)).second) {
                ++seen.recipes;
            }
        }
    };
    addKind(recipe.categories, CategoryKind::Own);
    addKind(recipe.cuisines, CategoryKind::Cuisine);
    addKind(recipe.keywords, CategoryKind::Keyword);
}

std::vector<CategoryOffer> CategoryTally::offers(const std::vector<std::string> &notebook,
                                                 const CategoryChoice &choice) const
{
    std::unordered_map<std::string, const std::string *> known;
    for (const std::string &category : notebook) {
        known.try_emplace(categoryKey(category), &category);
    }
    std::vector<CategoryOffer> out;
    for (const Seen &seen : m_seen) {
        const std::string key = categoryKey(seen.name);
        const auto it = known.find(key);
        const bool isNew = it == known.end();
        if (!isNew && seen.kind == CategoryKind::Own) {
            continue; // the notebook's own category: always given, no choice
        }
        CategoryOffer offer;
        offer.name = isNew ? seen.name : *it->second;
        offer.kind = seen.kind;
        offer.isNew = isNew;
        offer.keep = choice.keeps(key, seen.kind, isNew);
        offer.recipes = seen.recipes;
        out.push_back(std::move(offer));
    }
    std::stable_sort(out.begin(), out.end(), [](const CategoryOffer &a, const CategoryOffer &b) {
        return a.kind < b.kind;
    });
    return out;
}

std::vector<std::string> notebookCategories(const std::vector<std::string> &indexLines)
{
    std::vector<std::string> categories;
    std::unordered_set<std::string> seen;
    for (const std::string &line : indexLines) {
        const store::index::Line read = store::index::readLine(line);
        if (read.kind != store::index::LineKind::Category) {
            continue;
        }
        std::string category = text::trim(read.value);
        if (!category.empty() && seen.insert(text::toLowerCp1252(category)).second) {
            categories.push_back(std::move(category));
        }
    }
    return categories;
}

} // namespace notebook::import
