#include "viewer/backup/Tfr_backup.h"

#include "support/TestServices.h"

#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/SpeedButton.h"

#include "support/TempDir.h"

#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(Tfr_backup, ButtonsRunTheProceduresAndTheLogPrints)
{
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::copy(testsupport::dataPath("backup/notebook"), home, fs::copy_options::recursive);
    fs::create_directories(dir / "pdf");
    qputenv("PANELUME_PRINT_TO_PDF", (dir / "pdf").string().c_str());

    testsupport::TestServices ts{home, platform::toQString(dir.path())};
    platform::ScriptedDialogs &dialogs = ts.dialogs;

    viewer::Tfr_backup window(ts.services());
    EXPECT_EQ(window.windowTitle(), "Backup das Vedudozo");
    auto *realizar = window.findChild<platform::SpeedButton *>("bt_backup_realizar");
    auto *restaurar = window.findChild<platform::SpeedButton *>("bt_backup_restaurar");
    auto *log = window.findChild<QTextEdit *>("memo_log");
    auto *status = window.findChild<QStatusBar *>("status");
    ASSERT_TRUE(realizar && restaurar && log && status);
    EXPECT_EQ(realizar->text(), "Realizar backup das receitas do caderno");
    EXPECT_EQ(realizar->hint(), "Realizar backup (Cópia de salvaguarda) das receitas do caderno");
    EXPECT_EQ(restaurar->text(), "Restaurar backup de receitas do carderno");
    EXPECT_EQ(status->currentMessage(), "Pronto.");
    EXPECT_EQ(log->toPlainText(), "LOG");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->lineWrapMode(), QTextEdit::NoWrap);

    dialogs.saveFileNext(platform::toQString(dir / "copia"));
    realizar->click();
    EXPECT_EQ(status->currentMessage(), "pronto");
    const QStringList lines = log->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_TRUE(lines.front().endsWith(
        " [INFO] Log de realização de backup de receitas do caderno iniciado"));
    EXPECT_TRUE(lines.back().endsWith(" [INFO] Quantidade de Erros = 0"));
    EXPECT_FALSE(window.restauracao_realizada());

    dialogs.openFileNext(platform::toQString(dir / "copia.bkr"));
    restaurar->click();
    EXPECT_EQ(status->currentMessage(), "pronto");
    EXPECT_TRUE(log->toPlainText().startsWith(log->toPlainText().section('\n', 0, 0)));
    EXPECT_TRUE(log->toPlainText().contains(" [INFO] Log de restauração de backup"));
    EXPECT_FALSE(log->toPlainText().contains("inserindo"));
    // The log ends naming the copy of the recipes that were replaced.
    const fs::path kept = window.logic().keptBackup();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(log->toPlainText().endsWith(
        " [INFO] " + notebook::BackupRestore::keptBackupNotice(kept)))
        << log->toPlainText().toStdString();
    EXPECT_TRUE(window.restauracao_realizada());
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    auto *pop = window.findChild<QMenu *>("pop");
    ASSERT_NE(pop, nullptr);
    QStringList captions;
    for (QAction *action : pop->actions()) {
        captions.push_back(action->text() + "|" + action->shortcut().toString());
    }
    EXPECT_EQ(captions,
              (QStringList{"&Copiar|Ctrl+C", "Selecionar Tudo|Ctrl+T", "Imprimir|Ctrl+P"}));
    pop->actions()[2]->trigger();
    EXPECT_TRUE(fs::exists(platform::toPath(platform::pdfPathForJob("LOG Backup :: PNLM"))));
    qunsetenv("PANELUME_PRINT_TO_PDF");
}

} // namespace
