// The viewer started on a backup file: restores only when the user says so.

#include "viewer/backup/OpenedBackup.h"

#include "notebook/BackupRestore.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::Dialogs;

namespace {

class NoReport : public notebook::BackupReport
{
public:
    void statusChanged(const QString &) override {}
    void logCleared() override {}
    void logLineAdded(const QString &, const QString &) override {}
};

TEST(OpenedBackup, RestoresOnlyWhenTheUserSaysSo)
{
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::copy(testsupport::dataPath("backup/notebook"), home, fs::copy_options::recursive);
    const fs::path index = home / "dados/rdg/index.rdg";
    const std::string backedUp = testsupport::readBytes(index);
    testsupport::TestServices ts{home, platform::toQString(dir.path())};
    const QString backup = platform::toQString(dir / "copia.bkr");
    {
        NoReport report;
        notebook::BackupRestore procedure(ts.services(), report);
        ASSERT_EQ(procedure.backupTo(backup), notebook::BackupRestore::Outcome::Succeeded);
    }
    testsupport::writeBytes(index, "[recName];Mudada;\r\n");

    ts.dialogs.answerNext(Dialogs::Answer::No);
    EXPECT_FALSE(viewer::offerRestoreOf(ts.services(), backup));
    EXPECT_EQ(testsupport::readBytes(index), "[recName];Mudada;\r\n");
    ASSERT_EQ(ts.dialogs.prompts().size(), 1u);
    EXPECT_TRUE(ts.dialogs.prompts()[0].text.contains(backup));

    ts.dialogs.answerNext(Dialogs::Answer::Yes);
    EXPECT_TRUE(viewer::offerRestoreOf(ts.services(), backup));
    EXPECT_EQ(testsupport::readBytes(index), backedUp);
    EXPECT_TRUE(ts.dialogs.lastMessage().contains(QStringLiteral("restauradas")));
    // The message says where the replaced recipes were kept.
    const QString kept = platform::toQString(
        home / "dados" / notebook::BackupRestore::keptBackupName(ts.clockSeconds));
    EXPECT_TRUE(ts.dialogs.lastMessage().contains("[" + kept + "]"))
        << ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(testsupport::readBytes(platform::toPath(kept)).substr(0, 9), "BKR;1.0\r\n");

    // Not a backup: the restore says so, and the recipes stay.
    testsupport::writeBytes(dir / "outro.bkr", "nada disso");
    ts.dialogs.answerNext(Dialogs::Answer::Yes);
    EXPECT_FALSE(viewer::offerRestoreOf(ts.services(), platform::toQString(dir / "outro.bkr")));
    EXPECT_EQ(testsupport::readBytes(index), backedUp);
    ASSERT_EQ(ts.dialogs.messages().size(), 2);
    EXPECT_FALSE(ts.dialogs.lastMessage().contains(QStringLiteral("restauradas")));
    EXPECT_TRUE(ts.dialogs.allAnswersUsed());
}

} // namespace
