#include "notebook/import/RecipeReader.h"

#include "notebook/import/BackupReader.h"
#include "notebook/import/FolhetoReader.h"
#include "notebook/import/MealMasterReader.h"
#include "notebook/import/NotebookFolderReader.h"
#include "notebook/import/WebPageReader.h"
#include "text/Cp1252.h"

#include <fstream>

namespace notebook::import {

namespace {

std::string headOf(const std::filesystem::path &file)
{
    // Opening a FIFO or a device would wait for a writer; such files have no head to read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return {};
    }
    std::string head(16, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// Another notebook (its folder or its backup) or a program carrying a recipe, known by
// their bytes whatever their names; a damaged one named so still goes to its reader, which
// says what is wrong with it.
std::unique_ptr<RecipeReader> carriedReaderFor(const std::filesystem::path &file,
                                               const std::string &extension)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return std::make_unique<NotebookFolderReader>();
    }
    const std::string head = headOf(file);
    if (head.starts_with("BKR;") || head.starts_with("[FILEID]=") || extension == ".bkr") {
        return std::make_unique<BackupReader>();
    }
    if (head.starts_with("\177ELF") || head.starts_with("MZ") || extension == ".exe") {
        return std::make_unique<FolhetoReader>();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<RecipeReader> readerFor(const std::filesystem::path &file)
{
    const std::string extension = text::toLowerCp1252(file.extension().string());
    if (auto reader = carriedReaderFor(file, extension)) {
        return reader;
    }
    if (extension == ".mmf" || extension == ".mm" || extension == ".txt") {
        return std::make_unique<MealMasterReader>();
    }
    if (extension == ".html" || extension == ".htm") {
        return std::make_unique<WebPageReader>();
    }
    return nullptr;
}

} // namespace notebook::import
