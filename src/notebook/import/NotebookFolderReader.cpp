#include "notebook/import/NotebookFolderReader.h"

#include "notebook/BackupFiles.h"
#include "notebook/import/NotebookRecipes.h"
#include "notebook/import/TextLines.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"

namespace notebook::import {

namespace fs = std::filesystem;

std::optional<fs::path> NotebookFolderReader::recipeFolderOf(const fs::path &dir)
{
    const fs::path candidates[] = {dir / store::files::recipeDir, dir / "rdg", dir};
    for (const fs::path &candidate : candidates) {
        if (backup::existingFile(candidate, store::files::recipeIndexName)) {
            return candidate;
        }
    }
    return std::nullopt;
}

ReadSummary NotebookFolderReader::read(const fs::path &folder, const RecipeSink &sink)
{
    ReadSummary summary;
    const std::optional<fs::path> rdg = recipeFolderOf(folder);
    if (!rdg) {
        summary.refuse(QStringLiteral(
            "a pasta não contém um caderno de receitas (falta o índice de receitas)"));
        return summary;
    }
    text::Status read;
    const std::optional<std::string> index =
        text::readFile(text::resolveIn(*rdg, store::files::recipeIndexName), read);
    if (!index) {
        summary.refuse(QStringLiteral("não foi possível ler o índice de receitas: ")
                       + QString::fromStdString(read.message()));
        return summary;
    }
    readNotebookIndex(
        *index,
        [&rdg](std::string_view sub, std::string_view name) -> std::optional<std::string> {
            const std::optional<fs::path> file = backup::existingFile(*rdg / sub, name);
            text::Status ignored; // a file that cannot be read is taken as missing
            return file ? text::readFile(*file, ignored) : std::nullopt;
        },
        sourceName(folder), sink, summary);
    if (summary.found == 0 && summary.skipped == 0) {
        summary.error = QStringLiteral("o caderno não tem receitas");
    }
    return summary;
}

} // namespace notebook::import
