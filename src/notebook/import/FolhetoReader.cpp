#include "notebook/import/FolhetoReader.h"

#include "container/ContainerReader.h"
#include "platform/QtText.h"
#include "richtext/RtfReader.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace notebook::import {

namespace {

constexpr std::string_view pictureEntry = "pnlm_img1";
constexpr std::string_view documentEntry = "pnlm_rtf1";

} // namespace

QString FolhetoReader::nameFromText(const QString &plainText)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (const QString &line : plainText.split(lineBreak)) {
        QString name = line.simplified();
        if (name.isEmpty()) {
            continue;
        }
        if (name.size() > maxNameCharacters) {
            const qsizetype blank = name.lastIndexOf(QLatin1Char(' '), maxNameCharacters);
            name.truncate(blank > 0 ? blank : maxNameCharacters);
        }
        return name;
    }
    return {};
}

ReadSummary FolhetoReader::read(const std::filesystem::path &file, const RecipeSink &sink)
{
    container::ContainerReader reader;
    if (const text::Status opened = reader.open(file); !opened) {
        // The message names the file and the reason.
        return ReadSummary::unreadable(QString::fromStdString(opened.message()));
    }
    const QString path = platform::toQString(file);
    return readOpened(reader, path, QFileInfo(path).completeBaseName(), sink);
}

ReadSummary FolhetoReader::readBytes(std::string bytes, const QString &fileName,
                                     const RecipeSink &sink)
{
    container::ContainerReader reader;
    if (const text::Status taken = reader.setBytes(std::move(bytes)); !taken) {
        return ReadSummary::unreadable(QString::fromStdString(taken.message()));
    }
    return readOpened(reader, fileName, fileName, sink);
}

ReadSummary FolhetoReader::readOpened(container::ContainerReader &reader, const QString &source,
                                      const QString &fileName, const RecipeSink &sink)
{
    // A program cut short loses its last entry, the document: the entry then answers as
    // missing and the file is refused.
    const container::Entry *document = reader.find(documentEntry);
    const std::optional<std::string_view> rtf =
        document != nullptr ? reader.content(*document) : std::nullopt;
    if (!rtf) {
        return ReadSummary::unreadable(
            QStringLiteral("o arquivo não traz uma receita autoexecutável (faltam "
                           "as entradas da receita, ou o arquivo está danificado "
                           "ou incompleto)"));
    }
    ImportedRecipe recipe;
    recipe.source = source;
    CarriedRecipe carried;
    carried.rtf = std::string(*rtf);
    ReadSummary summary;
    const container::Entry *picture = reader.find(pictureEntry);
    const std::optional<std::string_view> jpeg =
        picture != nullptr ? reader.content(*picture) : std::nullopt;
    if (jpeg) {
        carried.jpeg = std::string(*jpeg);
    } else {
        summary.warn(0, QStringLiteral("a receita não traz ilustração: entra sem ela"));
    }
    recipe.name = nameFromText(richtext::rtfToPlainText(carried.rtf));
    if (recipe.name.isEmpty()) {
        recipe.name = fileName;
    }
    recipe.carried = std::move(carried);
    summary.found = 1;
    if (!sink(std::move(recipe))) {
        summary.cancelled = true;
    }
    return summary;
}

} // namespace notebook::import
