#include "viewer/notebook/NotebookLogic.h"

#include "store/TReceitas.h"
#include "text/Cp1252.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <utility>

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

bool Resource::isRichText() const
{
    return text::getFileExtension(richTextName()) == "rtf";
}

std::string Resource::richTextName() const
{
    return text::toLowerCp1252(text::trimView(fileName));
}

Resource parseResource(std::string_view line)
{
    return {text::getField(1, line, '/'), text::getField(1, line, '#')};
}

std::optional<std::vector<Resource>> readResources(const std::filesystem::path &indexFile)
{
    const std::optional<std::string> content = text::readFile(indexFile);
    if (!content) {
        return std::nullopt;
    }
    std::vector<Resource> resources;
    bool header = true;
    text::forEachLine(*content, [&](std::string_view line) {
        if (!std::exchange(header, false)) {
            resources.push_back(parseResource(line));
        }
    });
    return resources;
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
