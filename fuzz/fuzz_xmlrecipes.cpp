// The XML readers of other programs' collections on any bytes: each reader reads each
// input, and every recipe handed over is looked at whole.

#include "notebook/import/XmlRecipeReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

qsizetype touch(const notebook::import::ImportedRecipe &recipe)
{
    qsizetype touched = recipe.name.size() + recipe.yield.size() + recipe.categories.size()
                        + recipe.description.size() + recipe.image.size();
    for (const auto &line : recipe.ingredients) {
        touched += line.text.size();
    }
    for (const auto &line : recipe.instructions) {
        touched += line.text.size();
    }
    return touched;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    notebook::import::RecipeMlReader recipeMl;
    notebook::import::MasterCookXmlReader masterCook;
    notebook::import::KRecipesReader kRecipes;
    notebook::import::GourmetReader gourmet;
    notebook::import::MyCookbookReader myCookbook;
    qsizetype touched = 0;
    for (notebook::import::XmlRecipeReader *reader :
         {static_cast<notebook::import::XmlRecipeReader *>(&recipeMl),
          static_cast<notebook::import::XmlRecipeReader *>(&masterCook),
          static_cast<notebook::import::XmlRecipeReader *>(&kRecipes),
          static_cast<notebook::import::XmlRecipeReader *>(&gourmet),
          static_cast<notebook::import::XmlRecipeReader *>(&myCookbook)}) {
        const auto summary = reader->readBytes(
            input, QStringLiteral("fuzz.xml"), [&](notebook::import::ImportedRecipe &&recipe) {
                touched += touch(recipe);
                return touched % 97 != 13; // now and then the caller stops the reading
            });
        touched += summary.error.size() + static_cast<qsizetype>(summary.problems.size());
    }
    return touched < 0 ? 1 : 0;
}
