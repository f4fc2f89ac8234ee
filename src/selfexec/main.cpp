// Folheto: one recipe, carried inside this program's own file, shown, printed and saved.

#include "selfexec/Tfr_prin.h"

#include "platform/Desktop.h"
#include "platform/Services.h"
#include "platform/StoreMessages.h"
#include "platform/widgets/PortugueseQt.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>

#include <exception>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::installPortugueseQt(app);
    platform::QtDialogs dialogs(QStringLiteral("Receita Autoexecutável"));
    platform::QtDesktop desktop;
    const platform::InstallPaths paths = platform::InstallPaths::ofRunningProgram();
    platform::StoreMessages messages(dialogs);
    text::Random random;
    const platform::Services services{dialogs, desktop, paths, messages, random};
    try {
        selfexec::Tfr_prin window(services, QCoreApplication::applicationFilePath());
        window.show();
        return QApplication::exec();
    } catch (const std::exception &error) {
        dialogs.showMessage(QString::fromLocal8Bit(error.what()), platform::Dialogs::Icon::Error);
        return 1;
    }
}
