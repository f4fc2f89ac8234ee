#pragma once

// The decisions of the open notebook's window that need no window: the index lists and the
// font zoom. The resources tab has a class of its own, ResourceShelf.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class TReceitas;
}

namespace viewer {

// The first entry of the category list, which lists every recipe.
inline constexpr std::string_view allRecipesCaption = "@Todas as Vedudozo";

// Names (Windows-1252) of the recipes listed for a category caption, in collection order.
std::vector<std::string> recipeNamesFor(const store::TReceitas &recipes, std::string_view caption);

// The font size after a zoom step ('+', '-' or '0') from size s, or nothing when the step
// is refused: out below 6, in from 20 on.
std::optional<int> zoomedFontSize(int s, char step);

} // namespace viewer
