// The MealMaster reader on any bytes: every recipe it hands over is looked at whole.

#include "notebook/import/MealMasterReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    qsizetype touched = 0;
    const auto summary = notebook::import::MealMasterReader::readBytes(
        input, QStringLiteral("fuzz.mmf"), [&](notebook::import::ImportedRecipe &&recipe) {
            touched += recipe.name.size() + recipe.yield.size() + recipe.categories.size();
            for (const auto &line : recipe.ingredients) {
                touched += line.text.size();
            }
            for (const auto &line : recipe.instructions) {
                touched += line.text.size();
            }
            return touched % 97 != 13; // now and then the caller stops the reading
        });
    touched += summary.error.size() + static_cast<qsizetype>(summary.problems.size());
    return touched < 0 ? 1 : 0;
}
