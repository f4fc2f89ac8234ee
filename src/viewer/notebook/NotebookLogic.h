#pragma once

// The decisions of the open notebook's window that need no window: the index lists, the
// useful-information pages ("recursos") and the font zoom.

#include <filesystem>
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

// One line of dados/recursos/index.rdg: "n /title/ #file#".
struct Resource
{
    std::string title;    // between the first and second "/"
    std::string fileName; // between the first and second "#", as written
    // Rich text in dados/recursos/rtf (by the lowered, trimmed name); else an HTML page.
    bool isRichText() const;
    std::string richTextName() const;
};

Resource parseResource(std::string_view line);

// The resources of the index file, its header line dropped, in file order; nothing when
// the file cannot be read.
std::optional<std::vector<Resource>> readResources(const std::filesystem::path &indexFile);

// The font size after a zoom step ('+', '-' or '0') from size s, or nothing when the step
// is refused: out below 6, in from 20 on.
std::optional<int> zoomedFontSize(int s, char step);

} // namespace viewer
