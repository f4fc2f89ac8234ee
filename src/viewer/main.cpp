// Vedudozo: the recipe notebook viewer. main() builds the real services, the kernel and
// the windows, then leaves everything to the kernel's ticks.

#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/PortugueseQt.h"
#include "platform/widgets/QtDialogs.h"
#include "store/NotebookFiles.h"
#include "viewer/ViewerWindows.h"
#include "viewer/backup/OpenedBackup.h"
#include "viewer/kernel/KernelDriver.h"
#include "viewer/kernel/Tkernel.h"
#include "viewer/loading/LoadingWindow.h"
#include "viewer/notebook/Tfr_caderno_aberto.h"
#include "viewer/search/Tfr_pesquisa.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QScreen>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

// Appends a line to the page log whenever a watched window shows: its name and geometry,
// then the named places on the screen that the window adds.
class ShowLogger : public QObject
{
public:
    using Places = std::function<std::vector<std::pair<QByteArray, QRect>>()>;

    ShowLogger(QString log, QObject *parent) : QObject(parent), m_log(std::move(log)) {}
    void watch(QWidget *window, const char *name, Places places = {})
    {
        window->setProperty("panelumeLogName", QByteArray(name));
        window->installEventFilter(this);
        m_places[window] = std::move(places);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            const auto *window = static_cast<QWidget *>(watched);
            QFile file(m_log);
            if (file.open(QIODevice::Append)) {
                const QRect g = window->geometry();
                file.write(line(window->property("panelumeLogName").toByteArray(), g));
                if (const Places &places = m_places[watched]) {
                    for (const auto &[name, place] : places()) {
                        file.write(line(name, place));
                    }
                }
            }
        }
        return false;
    }

private:
    static QByteArray line(const QByteArray &name, const QRect &g)
    {
        return name + '\t' + QByteArray::number(g.x()) + '\t' + QByteArray::number(g.y()) + '\t'
               + QByteArray::number(g.width()) + '\t' + QByteArray::number(g.height()) + '\n';
    }

    QString m_log;
    std::map<const QObject *, Places> m_places;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::installPortugueseQt(app);
    // PANELUME_DIALOG_SCRIPT names a file of planned answers (see planFromFile): end-to-end
    // tests answer the viewer's dialogs through it. Otherwise the user answers.
    platform::QtDialogs userDialogs(QStringLiteral("Panelume"));
    platform::ScriptedDialogs plannedDialogs;
    const QString dialogScript = qEnvironmentVariable("PANELUME_DIALOG_SCRIPT");
    const bool planned = !dialogScript.isEmpty() && planFromFile(plannedDialogs, dialogScript);
    platform::Dialogs &dialogs = planned ? static_cast<platform::Dialogs &>(plannedDialogs)
                                         : static_cast<platform::Dialogs &>(userDialogs);
    platform::QtDesktop desktop;
    const std::optional<platform::InstallPaths> found =
        platform::openNotebook(platform::StartEnvironment::ofRunningProgram(), dialogs, true);
    if (!found) {
        return 1;
    }
    const platform::InstallPaths &paths = *found;
    platform::StoreMessages messages(dialogs);
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};
    // Started on a backup file (a double click on it): offer to restore from it first.
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() >= 2) {
        viewer::offerRestoreOf(services, arguments.at(1));
    }

    viewer::Tkernel kernel(services);
    auto *loading = new viewer::LoadingWindow(services);
    loading->show();
    loading->repaint();
    QApplication::processEvents();
    kernel.start(loading, loading);

    viewer::Tfr_pesquisa search(services, kernel.searchIndex());
    viewer::Tfr_caderno_aberto notebook(services, kernel, search);
    kernel.attachNotebook(notebook);
    viewer::ViewerWindows windows(services, kernel, notebook);
    kernel.setLaterWindows(windows);
    if (const QScreen *screen = QApplication::primaryScreen()) {
        kernel.setScreenSize(screen->size());
        notebook.move(screen->geometry().center() - notebook.rect().center());
    }
    kernel.setLoadingDone([loading] { loading->deleteLater(); });

    // PANELUME_PAGE_LOG names a file that gets one line per rendering (the page pair and
    // the names of the recipes shown) and one per showing of the cover or the notebook
    // (its name and geometry). End-to-end tests follow the viewer through it.
    const QString pageLog = qEnvironmentVariable("PANELUME_PAGE_LOG");
    if (!pageLog.isEmpty()) {
        auto *shows = new ShowLogger(pageLog, &app);
        shows->watch(&windows.cover(), "capa");
        // The export button, whose place depends on the fonts' widths.
        shows->watch(&notebook, "caderno", [&notebook] {
            return std::vector<std::pair<QByteArray, QRect>>{
                {"bt_exportar_Left", notebook.exportButtonOnScreen(viewer::Side::Left)}};
        });
        kernel.setRenderObserver([&kernel, pageLog](const notebook::PageView &view) {
            QFile file(pageLog);
            if (!file.open(QIODevice::Append)) {
                return;
            }
            QByteArray line = QByteArray::number(view.page);
            for (const auto &[shown, index] :
                 {std::pair{view.showLeft, view.left}, std::pair{view.showRight, view.right}}) {
                line += '\t';
                if (shown) {
                    line += platform::fromCp1252(
                                kernel.recipes().getRecipe(static_cast<int>(index)).getName())
                                .toUtf8();
                }
            }
            file.write(line + '\n');
        });
    }

    viewer::KernelDriver driver(kernel, paths.at(store::files::settingsDir));
    driver.start();
    return QApplication::exec();
}
