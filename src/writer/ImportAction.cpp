#include "writer/ImportAction.h"

#include "notebook/import/ImportRun.h"
#include "notebook/import/RecipeReader.h"
#include "platform/QtText.h"

#include <QFileInfo>

namespace writer {

using namespace notebook::import;

ImportAction::ImportAction(const platform::Services &services) : m_services(services) {}

QString ImportAction::offerCaption(const CategoryOffer &offer)
{
    QString kind;
    switch (offer.kind) {
    case CategoryKind::Own: kind = QStringLiteral("categoria da receita"); break;
    case CategoryKind::Cuisine: kind = QStringLiteral("cozinha"); break;
    case CategoryKind::Keyword: kind = QStringLiteral("palavra-chave"); break;
    }
    if (!offer.isNew) {
        kind += QStringLiteral(", já no caderno");
    }
    const QString recipes = offer.recipes == 1 ? QStringLiteral("1 receita")
                                               : QStringLiteral("%1 receitas").arg(offer.recipes);
    return QStringLiteral("%1 (%2, %3)").arg(platform::fromCp1252(offer.name), kind, recipes);
}

bool ImportAction::chooseCategories(std::vector<CategoryOffer> &offers)
{
    platform::Dialogs::CheckList list;
    list.title = QStringLiteral("Categorias das receitas importadas");
    list.prompt =
        QStringLiteral(
            "As receitas trazem estas categorias. Marque as que devem entrar no caderno; as "
            "desmarcadas ficam de fora, e uma receita que ficar sem nenhuma categoria entra em "
            "\"%1\".")
            .arg(platform::fromCp1252(defaultImportCategory));
    for (const CategoryOffer &offer : offers) {
        list.items << offerCaption(offer);
        list.checked.push_back(offer.keep);
    }
    const std::optional<std::vector<bool>> chosen = m_services.dialogs.chooseChecked(list);
    if (!chosen || chosen->size() != offers.size()) {
        return false;
    }
    for (std::size_t i = 0; i < offers.size(); ++i) {
        offers[i].keep = (*chosen)[i];
    }
    return true;
}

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
    importRun.setCategoriesOffered([&](std::vector<CategoryOffer> &offers) {
        progress.end(); // the list is asked alone, not under the progress display
        const bool chosen = chooseCategories(offers);
        progress.begin(steps);
        return chosen;
    });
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
    if (const QStringList categories = describeCategories(result, false); !categories.isEmpty()) {
        summary += QStringLiteral("\n\n") + categories.join(QLatin1Char('\n'));
    }
    if (!result.error.isEmpty()) {
        summary += QStringLiteral("\n\n") + result.error;
    }
    const bool clean = result.allFilesRead() && result.skipped() == 0 && result.error.isEmpty();
    m_services.dialogs.showMessage(summary, clean ? platform::Dialogs::Icon::Information
                                                  : platform::Dialogs::Icon::Warning);
    return result.imported > 0;
}

} // namespace writer
