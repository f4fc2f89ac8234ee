#include "notebook/import/BackupReader.h"

#include "container/ContainerReader.h"
#include "notebook/BackupFiles.h"
#include "notebook/import/NotebookRecipes.h"
#include "notebook/import/TextLines.h"

namespace notebook::import {

ReadSummary BackupReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    container::ContainerReader reader;
    if (const text::Status opened = reader.open(file); !opened) {
        // The message names the file and the reason.
        return ReadSummary::unreadable(QString::fromStdString(opened.message()));
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) {
        return ReadSummary::unreadable(QStringLiteral("não foi possível ler o arquivo de backup: ")
                                       + QString::fromStdString(ec.message()));
    }
    return readOpened(reader, size, sourceName(file), sink);
}

ReadSummary BackupReader::readBytes(std::string bytes, const QString &source,
                                    const RecipeSink &sink)
{
    const std::uint64_t size = bytes.size();
    container::ContainerReader reader;
    if (const text::Status taken = reader.setBytes(std::move(bytes)); !taken) {
        return ReadSummary::unreadable(QString::fromStdString(taken.message()));
    }
    return readOpened(reader, size, source, sink);
}

ReadSummary BackupReader::readOpened(container::ContainerReader &reader, std::uint64_t size,
                                     const QString &source, const RecipeSink &sink)
{
    if (!backup::isWholeContainer(reader.entries(), size)) {
        return ReadSummary::unreadable(
            QStringLiteral("Arquivo de Backup danificado ou incompleto: o arquivo "
                           "pode ter sido copiado ou baixado só em parte"));
    }
    const container::Entry *indexEntry = reader.find("index.rdg");
    const std::optional<std::string_view> indexBytes =
        indexEntry != nullptr ? reader.content(*indexEntry) : std::nullopt;
    if (!indexBytes) {
        return ReadSummary::unreadable(
            QStringLiteral("o arquivo não é um backup de receitas: falta o índice "
                           "{index.rdg}"));
    }
    // The index is copied out: reading a document or picture reuses the reader's window.
    const std::string index(*indexBytes);
    ReadSummary summary;
    readNotebookIndex(
        index,
        [&reader](std::string_view, std::string_view name) -> std::optional<std::string> {
            const container::Entry *entry = reader.find(name);
            if (entry == nullptr) {
                return std::nullopt;
            }
            const std::optional<std::string_view> content = reader.content(*entry);
            if (!content) {
                return std::nullopt;
            }
            return std::string(*content);
        },
        source, sink, summary);
    if (summary.found == 0 && summary.skipped == 0 && summary.error.isEmpty()) {
        summary.error = QStringLiteral("o backup não tem receitas");
    }
    return summary;
}

} // namespace notebook::import
