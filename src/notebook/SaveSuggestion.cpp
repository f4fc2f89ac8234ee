#include "notebook/SaveSuggestion.h"

#include "platform/QtText.h"
#include "store/NotebookFiles.h"
#include "text/Files.h"
#include "text/Lines.h"
#include "text/Strings.h"

#include <QDateTime>
#include <QDir>

#include <optional>
#include <string>
#include <vector>

namespace notebook {

namespace {

// Bytes of a file name on Linux file systems; the rest is left for the date and extension.
constexpr qsizetype maxNameBytes = 150;

bool refusedInFileName(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 32 || c.unicode() == 127 || refused.contains(c);
}

} // namespace

QString notebookTitle(const platform::InstallPaths &paths)
{
    text::Status ignored; // an owner never signed, or unreadable: the title without it
    const std::optional<std::string> content =
        text::readFile(paths.at(store::files::ownerName), ignored, text::readBound::setting);
    QString owner;
    if (content) {
        const std::vector<std::string> lines = text::splitLines(*content);
        if (!lines.empty()) {
            owner = platform::fromCp1252(text::trim(lines[0])).trimmed();
        }
    }
    // "0" is what the first page shows for an owner's file never written.
    if (owner.isEmpty() || owner == QLatin1String("0")) {
        return QStringLiteral("Caderno de receitas");
    }
    return QStringLiteral("Caderno de receitas de %1").arg(owner);
}

QString fileNameSafe(const QString &name, const QString &fallback)
{
    QString safe = name;
    for (QChar &c : safe) {
        if (refusedInFileName(c)) {
            c = QLatin1Char('-');
        }
    }
    // A leading dot hides the file; a trailing one or blank is dropped by other systems.
    const auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (!safe.isEmpty() && trimmable(safe.front())) {
        safe.remove(0, 1);
    }
    while (!safe.isEmpty() && trimmable(safe.back())) {
        safe.chop(1);
    }
    while (safe.toUtf8().size() > maxNameBytes) {
        safe.chop(safe.back().isLowSurrogate() ? 2 : 1);
        while (!safe.isEmpty() && trimmable(safe.back())) {
            safe.chop(1);
        }
    }
    return safe.isEmpty() ? fallback : safe;
}

QString suggestedSavePath(const platform::Services &services, const QString &name,
                          const QString &extension)
{
    const QDate today = QDateTime::fromSecsSinceEpoch(services.random.nowSeconds()).date();
    const QString file = QStringLiteral("%1 %2.%3")
                             .arg(fileNameSafe(name, notebookTitle(services.paths)),
                                  today.toString(Qt::ISODate), extension);
    return QDir(services.paths.documentsDir()).filePath(file);
}

} // namespace notebook
