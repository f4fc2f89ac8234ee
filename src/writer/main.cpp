// Devoduvi: the recipe writer, started by the viewer's desk with the argument "from_pnlm".

#include "platform/Desktop.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/PortugueseQt.h"
#include "platform/widgets/QtDialogs.h"
#include "store/TReceitas.h"
#include "writer/Tfr_picture_editor.h"
#include "writer/Tfr_prin.h"
#include "writer/WriterRules.h"

#include <QApplication>

#include <exception>

int main(int argc, char **argv)
{
    // Checked before anything needs a display: a wrong command line ends silently, also
    // where there is no screen at all.
    if (!writer::acceptsCommandLine(argc, argv)) {
        return 0;
    }
    QApplication app(argc, argv);
    platform::installPortugueseQt(app);
    platform::QtDialogs dialogs(QStringLiteral("O Pluvarte"));
    platform::QtDesktop desktop;
    const std::optional<platform::InstallPaths> found = platform::openNotebook(
        platform::StartEnvironment::ofRunningProgram(), dialogs, false);
    if (!found) {
        return 1;
    }
    const platform::InstallPaths &paths = *found;
    platform::StoreMessages messages(dialogs);
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};
    try {
        store::TReceitas recipes(paths.installDir(), messages);
        if (const text::Status loaded = recipes.load(); !loaded) {
            dialogs.showMessage(QString::fromStdString(loaded.message()),
                                platform::Dialogs::Icon::Error);
            return 1;
        }
        // The editor stays hidden until a picture is clicked; it outlives the window that
        // uses it.
        writer::Tfr_picture_editor editor(services);
        writer::Tfr_prin window(services, recipes, editor);
        window.show();
        return QApplication::exec();
    } catch (const std::exception &error) {
        dialogs.showMessage(QString::fromLocal8Bit(error.what()), platform::Dialogs::Icon::Error);
        return 1;
    }
}
