#pragma once

// Which categories imported recipes bring into the notebook. A site's page names many (its
// own category, a cuisine, keywords); each one that the notebook already has, whatever its
// letter case, accents or number ("bolo" is "Bolos"), takes the notebook's spelling, and the
// new ones come in only as the user chooses: by default the recipe's own category, not its
// cuisine nor its keywords. A recipe left without any category goes into the import's
// category, so that every recipe stays reachable from the index.

#include "notebook/import/ImportedRecipe.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace notebook::import {

// Where a category came from in the source.
enum class CategoryKind : std::uint8_t {
    Own,     // the recipe's category (schema.org recipeCategory, MealMaster's Categories)
    Cuisine, // the cuisine (recipeCuisine)
    Keyword, // a keyword of the page
};

// The new categories an import takes: the recipe's own, all, or none (only those that the
// notebook already has).
enum class CategoryPolicy { Own, All, None };

// What two category names are compared by: letter case and accents aside, blanks simplified,
// and each word in the singular (Portuguese -s, -es, -ões/-ães/-ãos, -is, -ns; English -s,
// -ies), so that "bolo", "BOLOS" and "Bolos" meet. Windows-1252 in and out.
std::string categoryKey(std::string_view cp1252);

// A category an import would give that is a choice: new to the notebook, or a cuisine or
// keyword the notebook already has as a category.
struct CategoryOffer
{
    std::string name; // Windows-1252, as it would be stored (the notebook's spelling if known)
    CategoryKind kind = CategoryKind::Own; // the strongest kind any recipe gave it
    bool isNew = true;
    bool keep = true;
    int recipes = 0; // how many recipes name it
};

// The categories the import gives: the policy, and the user's choice name by name.
class CategoryChoice
{
public:
    CategoryPolicy policy = CategoryPolicy::Own;

    // Whether a category of this kind is given; `isNew`: the notebook has none of its key.
    bool keeps(std::string_view key, CategoryKind kind, bool isNew) const;
    // The user's answers, as the offers stand after the choice.
    void decide(const std::vector<CategoryOffer> &offers);

private:
    std::unordered_map<std::string, bool> m_decided; // by categoryKey
};

// Gathers the categories of the recipes read, to offer the ones that are a choice.
class CategoryTally
{
public:
    // A recipe's categories of every kind, as read (made Windows-1252 here).
    void add(const ImportedRecipe &recipe);
    // The choices against the notebook's categories (Windows-1252, as the index holds them),
    // in the order first met, each one kept or left as `choice` says.
    std::vector<CategoryOffer> offers(const std::vector<std::string> &notebookCategories,
                                      const CategoryChoice &choice) const;

private:
    struct Seen
    {
        std::string name;
        CategoryKind kind;
        int recipes;
    };
    std::vector<Seen> m_seen;
    std::unordered_map<std::string, std::size_t> m_byKey;
};

// The categories of the notebook's index lines, in index order, each once (letter case
// aside).
std::vector<std::string> notebookCategories(const std::vector<std::string> &indexLines);

} // namespace notebook::import
