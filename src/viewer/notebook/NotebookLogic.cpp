#include "viewer/notebook/NotebookLogic.h"

#include "store/TReceitas.h"

namespace viewer {

std::vector<std::string> recipeNamesFor(const store::TReceitas &recipes, std::string_view caption)
{
    std::vector<std::string> names;
    if (caption == allRecipesCaption) {
        names.reserve(recipes.getCount());
        for (unsigned n = 0; n < recipes.getCount(); ++n) {
            names.emplace_back(recipes.getRecipe(static_cast<int>(n)).getName());
        }
        return names;
    }
    for (int n : recipes.recipeNumbersOfCategory(caption)) {
        names.emplace_back(recipes.getRecipe(n).getName());
    }
    return names;
}

std::optional<int> zoomedFontSize(int s, char step)
{
    if (step == '-') {
        return s < 6 ? std::nullopt : std::optional<int>(s - 1);
    }
    if (step == '+') {
        return s >= 20 ? std::nullopt : std::optional<int>(s + 1);
    }
    return s;
}

} // namespace viewer
