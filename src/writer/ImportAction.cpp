#include "writer/ImportAction.h"

#include "notebook/import/ImportRun.h"
#include "notebook/import/RecipeReader.h"
#include "platform/QtText.h"

#include <QFileInfo>

namespace writer {

using namespace notebook::import;

ImportAction::ImportAction(const platform::Services &services) : m_services(services) {}

QString ImportAction::fileFilter()
{
    // "Name (*.a *.b)|*.a;*.b" per entry: every known kind together first, then each
    // format, then all files.
    const auto entry = [](const QString &name, const QStringList &extensions) {
        QStringList patterns;
        for (const QString &extension : extensions) {
            patterns << QStringLiteral("*.") + extension;
        }
        return QStringLiteral("%1 (%2)|%3").arg(name, patterns.join(u' '), patterns.join(u';'));
    };
    QStringList all;
    QStringList entries;
    for (const ImportFormat &format : importFormats()) {
        for (const QString &extension : format.extensions) {
            if (!all.contains(extension)) {
                all << extension;
            }
        }
        entries << entry(format.name, format.extensions);
    }
    entries.prepend(entry(QStringLiteral("Todos os formatos conhecidos"), all));
    entries << QStringLiteral("Todos (*.*)|*.*");
    return entries.join(u'|');
}

bool ImportAction::run(ImportProgress &progress)
{
    platform::Dialogs::FileRequest request;
    request.title = QStringLiteral("Importar receitas");
    request.filter = fileFilter();
    request.initialDir = m_lastDir;
    const QStringList chosen = m_services.dialogs.chooseOpenFiles(request);
    if (chosen.isEmpty()) {
        return false;
    }
    m_lastDir = QFileInfo(chosen.front()).absolutePath();

    std::vector<std::filesystem::path> files;
    for (const QString &file : chosen) {
        files.push_back(platform::toPath(file));
    }
    const int steps = static_cast<int>(files.size()) + 1; // each file read, then the commit
    int read = 0;
    bool cancelled = false;
    ImportOptions options;
    options.cancelled = [&] {
        cancelled =
            cancelled
            || progress.advance(steps - 1,
                                QStringLiteral("Gravando %1 receita(s) no caderno...").arg(read));
        return cancelled;
    };
    ImportRun importRun(m_services.paths, options);
    importRun.setRecipeSeen([&](const ImportedRecipe &, int file) {
        ++read;
        const QString name = QFileInfo(chosen.value(file)).fileName();
        cancelled =
            cancelled
            || progress.advance(
                file, QStringLiteral("Lendo %1: %2 receita(s)").arg(name, QString::number(read)));
        return !cancelled;
    });
    progress.begin(steps);
    const RunResult result = importRun.run(files);
    progress.end();

    if (result.cancelled) {
        m_services.dialogs.showMessage(QStringLiteral("Importação cancelada: nada foi importado."),
                                       platform::Dialogs::Icon::Information);
        return false;
    }
    QStringList lines;
    for (const FileReport &report : result.files) {
        lines += describeFile(report, !result.ok);
    }
    if (!result.ok) {
        m_services.dialogs.showMessage(QStringLiteral("Nada foi importado: ") + result.error
                                           + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
                                       platform::Dialogs::Icon::Error);
        return false;
    }
    QString summary = QStringLiteral("Receitas importadas: %1\nReceitas ignoradas: %2")
                          .arg(QString::number(result.imported), QString::number(result.skipped()));
    summary += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    if (!result.error.isEmpty()) {
        summary += QStringLiteral("\n\n") + result.error;
    }
    const bool clean = result.allFilesRead() && result.skipped() == 0 && result.error.isEmpty();
    m_services.dialogs.showMessage(summary, clean ? platform::Dialogs::Icon::Information
                                                  : platform::Dialogs::Icon::Warning);
    return result.imported > 0;
}

} // namespace writer
