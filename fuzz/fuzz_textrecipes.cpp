// The text readers of other programs' collections (MasterCook, Now You're Cooking!,
// RezKonv) on any bytes: every recipe handed over is looked at whole.

#include "notebook/import/TextRecipeReaders.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace notebook::import;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    qsizetype touched = 0;
    const RecipeSink sink = [&](ImportedRecipe &&recipe) {
        touched += recipe.name.size() + recipe.yield.size() + recipe.categories.size();
        for (const auto &line : recipe.ingredients) {
            touched += line.text.size();
        }
        for (const auto &line : recipe.instructions) {
            touched += line.text.size();
        }
        return touched % 97 != 13; // now and then the caller stops the reading
    };
    const QString source = QStringLiteral("fuzz.txt");
    for (const ReadSummary &summary :
         {MasterCookTextReader::readBytes(input, source, sink),
          NowYoureCookingReader::readBytes(input, source, sink),
          RezKonvReader::readBytes(input, source, sink)}) {
        touched += summary.error.size() + static_cast<qsizetype>(summary.problems.size());
    }
    return touched < 0 ? 1 : 0;
}
