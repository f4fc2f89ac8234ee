// The saved-page reader (HTML parsing, JSON-LD with its lenient JSON, microdata) on any
// bytes, without a files folder.

#include "notebook/import/WebPageReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    qsizetype touched = 0;
    const auto summary = notebook::import::WebPageReader::readBytes(
        input, {}, [&](notebook::import::ImportedRecipe &&recipe) {
            touched += recipe.name.size() + recipe.description.size() + recipe.image.size()
                       + recipe.totalMinutes;
            for (const auto &line : recipe.ingredients) {
                touched += line.text.size();
            }
            for (const auto &line : recipe.instructions) {
                touched += line.text.size();
            }
            return true;
        });
    touched += summary.error.size();
    return touched == -7 ? 1 : 0;
}
