#include "viewer/backup/OpenedBackup.h"

#include "notebook/BackupRestore.h"

#include <QFileInfo>

#include <exception>

namespace viewer {

namespace {

// Before the notebook shows there is no backup window to show the log in.
class UnshownReport : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &, const QString &) override {}
};

} // namespace

bool offerRestoreOf(const platform::Services &services, const QString &backupPath)
{
    const QString path = QFileInfo(backupPath).absoluteFilePath();
    const platform::Dialogs::Answer answer = services.dialogs.ask(
        QStringLiteral("Restaurar as receitas do caderno a partir deste backup?\n\n%1\n\n"
                       "As receitas atuais do caderno serão substituídas pelas do backup.")
            .arg(path),
        platform::Dialogs::Buttons::YesNo, platform::Dialogs::Icon::Warning);
    if (answer != platform::Dialogs::Answer::Yes) {
        return false;
    }
    UnshownReport report;
    notebook::BackupRestore restore(services, report);
    try {
        if (restore.restoreFrom(path) != notebook::BackupRestore::Outcome::Succeeded) {
            return false;
        }
    } catch (const std::exception &error) {
        services.dialogs.showMessage(QString::fromLocal8Bit(error.what()),
                                     platform::Dialogs::Icon::Error);
        return false;
    }
    QString done = QStringLiteral("As receitas foram restauradas do backup:\n\n%1").arg(path);
    if (!restore.keptBackup().empty()) {
        done += QStringLiteral("\n\n") + notebook::BackupRestore::keptBackupNotice(restore.keptBackup());
    }
    services.dialogs.showMessage(done, platform::Dialogs::Icon::Information);
    return true;
}

} // namespace viewer
