#include "notebook/import/RecipeReader.h"

#include "notebook/import/MealMasterReader.h"
#include "notebook/import/WebPageReader.h"
#include "text/Cp1252.h"

namespace notebook::import {

std::unique_ptr<RecipeReader> readerFor(const std::filesystem::path &file)
{
    const std::string extension = text::toLowerCp1252(file.extension().string());
    if (extension == ".mmf" || extension == ".mm" || extension == ".txt") {
        return std::make_unique<MealMasterReader>();
    }
    if (extension == ".html" || extension == ".htm") {
        return std::make_unique<WebPageReader>();
    }
    return nullptr;
}

} // namespace notebook::import
