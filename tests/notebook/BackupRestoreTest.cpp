#include "notebook/BackupRestore.h"
#include "support/NamedCase.h"

#include "support/TestServices.h"

#include <deque>

#include "container/ContainerReader.h"
#include "platform/InstallPaths.h"
#include "platform/Services.h"
#include "support/CheckedDialogs.h"
#include "support/FileTree.h"

#include "BackupRecorder.h"
#include "support/QtPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>

#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using notebook::BackupRestore;
using testsupport::readBytes;
using testsupport::writeBytes;
using Outcome = notebook::BackupRestore::Outcome;

namespace {

using testsupport::qtPath;

using testsupport::PrintTo;

const QString tryAgain =
    QStringLiteral("\n\nTente novamente\n\nSe o erro persistir\n\nTente Reiniciar o Panelume.");

// Every file below a folder, by relative path, with its bytes.
using testsupport::fileTree;

std::vector<std::string> entryNames(const fs::path &container)
{
    container::ContainerReader reader;
    EXPECT_TRUE(reader.open(container));
    std::vector<std::string> names;
    for (const auto &entry : reader.entries()) {
        names.push_back(entry.name);
    }
    return names;
}

std::vector<std::string> folderNames(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &item : fs::directory_iterator(dir)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A notebook of recipes that each name one document and one picture; files listed in
// `missing` are left out.
std::string recipeLines(const std::string &name, const std::string &picture,
                        const std::string &document)
{
    return "[recName];" + name + ";\r\n[catName];Doces;\r\n[OBJ];[IMAGE];" + picture
           + ";0;0;real;real;\r\n[OBJ];[RICHTEXT];" + document + ";0;0;pagewidth;textheight;\r\n";
}

class BackupRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override { fs::create_directories(tmp); }

    // The services over an installation folder, with this test's own temporary folder.
    platform::Services servicesFor(const fs::path &install, const fs::path &temporary = {})
    {
        m_paths.emplace_back(install, qtPath(temporary.empty() ? tmp : temporary));
        return {dialogs, desktop, m_paths.back(), messages, random};
    }

    void copyFixtureNotebook(const fs::path &root)
    {
        fs::create_directories(root);
        fs::copy(testsupport::dataPath("backup/notebook"), root, fs::copy_options::recursive);
        fs::create_directories(root / "dados" / "cfg");
    }

    fs::path rdg(const fs::path &root) const { return root / "dados" / "rdg"; }

    testsupport::TempDir dir;
    const fs::path tmp = dir / "tmp";
    const fs::path home = dir / "home";
    testsupport::CheckedDialogs dialogs;
    platform::RecordingDesktop desktop;
    testsupport::RecordingMessages messages;
    // The restores' clock: 18 December 2026, noon UTC.
    static constexpr std::int64_t restoreTime = 1797595200;
    text::Random random{[] { return restoreTime; }};
    testsupport::BackupRecorder report;

private:
    std::deque<platform::InstallPaths> m_paths;
};

TEST_F(BackupRestoreTest, BackupThenRestoreIntoFreshInstallationGivesIdenticalStore)
{
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    // While the backup runs, its temporary copy must be private to the user.
    std::vector<unsigned> tempModes;
    report.onStatus = [&] {
        for (const auto &item : fs::directory_iterator(tmp)) {
            struct stat st
            {
            };
            ::stat(item.path().c_str(), &st);
            tempModes.push_back(st.st_mode & 0777);
        }
    };
    ASSERT_EQ(backup.backupTo(qtPath(dir / "copia")), Outcome::Succeeded);
    report.onStatus = nullptr;

    ASSERT_FALSE(tempModes.empty());
    for (unsigned mode : tempModes) {
        EXPECT_EQ(mode, 0600u);
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary backup file left behind";
    EXPECT_TRUE(dialogs.prompts().empty());
    const QString target = qtPath(dir / "copia.bkr");
    EXPECT_EQ(report.messages,
              (QStringList{
                  " [INFO] Log de realização de backup de receitas do caderno iniciado",
                  " [INFO] Criando arquivo de Backup", " [INFO] Backup do arquivo: {index.rdg}",
                  " [INFO] Backup do arquivo: {search.rdg}",
                  " [INFO] Obtendo arquivos a serem inserídos...", " [INFO] Inserindo {bolo.jpg}",
                  " [INFO] inserindo {bolo.rtf}...", " [INFO] Inserindo {semilustracao.jpg}",
                  " [INFO] inserindo {pão_de_ló.rtf}...", " [INFO] inserindo {sopa.rtf}...",
                  " [INFO] Copiando Arquivo de Backup para [" + target + "]...",
                  " [INFO] Backup Realizado com sucesso!", " [INFO] Quantidade de Erros = 0"}));
    for (qsizetype i = 0; i < report.lines.size(); ++i) {
        EXPECT_TRUE(report.lines[i].endsWith(report.messages[i]));
        EXPECT_GT(report.lines[i].size(), report.messages[i].size() + 8); // date and time
    }
    EXPECT_EQ(report.statuses.front(), "aguarde...");
    EXPECT_TRUE(report.statuses.contains("aguarde: inserindo 2/13 [[IMAGE]=bolo.jpg]..."));
    EXPECT_EQ(report.statuses.back(), "pronto");

    const std::string bytes = readBytes(dir / "copia.bkr");
    EXPECT_EQ(bytes.substr(0, 9), "BKR;1.0\r\n");
    EXPECT_EQ(entryNames(dir / "copia.bkr"),
              (std::vector<std::string>{"index.rdg", "search.rdg", "bolo.jpg", "bolo.rtf",
                                        "semilustracao.jpg", "p\xe3o_de_l\xf3.rtf", "sopa.rtf"}));

    // A fresh installation whose store holds other things, all of which the restore drops.
    const fs::path fresh = dir / "fresh";
    testsupport::makeInstallation(fresh, recipeLines("Velha", "velha.jpg", "velha"));
    writeBytes(rdg(fresh) / "img" / "velha.jpg", "old picture");
    writeBytes(rdg(fresh) / "rtf" / "velha.rtf", "old text");
    writeBytes(rdg(fresh) / "outro.txt", "stray");
    testsupport::BackupRecorder restoreReport;
    BackupRestore restore(servicesFor(fresh), restoreReport);
    EXPECT_FALSE(restore.restauracaoRealizada());
    ASSERT_EQ(restore.restoreFrom(target), Outcome::Succeeded);

    EXPECT_EQ(fileTree(rdg(fresh)), fileTree(rdg(home)));
    // Beside the store only the lock the restore took as a change of the notebook, and the
    // copy of the recipes it replaced.
    const std::string kept = BackupRestore::keptBackupName(restoreTime);
    EXPECT_EQ(restore.keptBackup(), fresh / "dados" / kept);
    EXPECT_EQ(folderNames(fresh / "dados"),
              (std::vector<std::string>{"caderno.lock", "cfg", kept, "rdg"}));
    EXPECT_EQ(readBytes(fresh / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
    EXPECT_TRUE(restore.restauracaoRealizada());
    EXPECT_EQ(restore.errorCount(), 0);
    EXPECT_EQ(restoreReport.statuses.front(), "aguarde: restauranção em andamento...");
    EXPECT_EQ(restoreReport.statuses.back(), "pronto");
    EXPECT_EQ(
        restoreReport.messages,
        (QStringList{" [INFO] Log de restauração de backup de receitas do caderno iniciado",
                     " [INFO] Criando diretório de trabalho e subdiretórios...",
                     " [INFO] Extraindo {index.rdg}", " [INFO] Extraindo {search.rdg}",
                     " [INFO] Obtendo arquivos a serem extraídos...",
                     " [INFO] Extraindo {bolo.jpg}", " [INFO] Extraindo {bolo.rtf}",
                     " [INFO] Extraindo {semilustracao.jpg}", " [INFO] Extraindo {pão_de_ló.rtf}",
                     " [INFO] Extraindo {semilustracao.jpg}", " [INFO] Extraindo {sopa.rtf}",
                     " [INFO] Guardando uma cópia do caderno atual em [" + qtPath(restore.keptBackup())
                         + "]...",
                     " [INFO] Cópia do caderno atual guardada em [" + qtPath(restore.keptBackup())
                         + "]",
                     " [INFO] Backup Realizado com sucesso!", " [INFO] Quantidade de Erros = 0",
                     " [INFO] As receitas substituídas foram guardadas em ["
                         + qtPath(restore.keptBackup())
                         + "]. Para desfazer esta restauração, restaure este arquivo."}));
    EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(BackupRestoreTest, RestoringTheKeptCopyUndoesTheRestore)
{
    copyFixtureNotebook(home);
    // The notebook of another family, in a backup of its own.
    const fs::path other = dir / "other";
    testsupport::makeInstallation(other, recipeLines("Outra", "outra.jpg", "outra"));
    writeBytes(rdg(other) / "search.rdg", "outra\r\n");
    writeBytes(rdg(other) / "img" / "outra.jpg", "other picture");
    writeBytes(rdg(other) / "rtf" / "outra.rtf", "other text");
    ASSERT_EQ(BackupRestore(servicesFor(other), report).backupTo(qtPath(dir / "outra.bkr")),
              Outcome::Succeeded);

    // What a restore leaves beside the recipes anyway: the reload message for a running
    // viewer, and the copies it keeps.
    const auto notebookFiles = [&] {
        testsupport::FileTree tree = fileTree(home / "dados", testsupport::Folders::List);
        tree.erase("cfg/escritor_msg.var");
        std::erase_if(tree, [](const auto &entry) {
            return entry.first.starts_with("panelume-antes-da-restauracao-");
        });
        return tree;
    };
    const testsupport::FileTree before = notebookFiles();

    BackupRestore wrong(servicesFor(home), report);
    ASSERT_EQ(wrong.restoreFrom(qtPath(dir / "outra.bkr")), Outcome::Succeeded);
    ASSERT_EQ(fileTree(rdg(home)), fileTree(rdg(other)));
    const fs::path kept = wrong.keptBackup();
    ASSERT_EQ(kept, home / "dados" / BackupRestore::keptBackupName(restoreTime));
    const std::string keptBytes = readBytes(kept);
    EXPECT_EQ(keptBytes.substr(0, 9), "BKR;1.0\r\n");

    // Undone within the same minute: the second copy takes a name of its own.
    BackupRestore undo(servicesFor(home), report);
    ASSERT_EQ(undo.restoreFrom(qtPath(kept)), Outcome::Succeeded);
    EXPECT_EQ(notebookFiles(), before);
    EXPECT_EQ(undo.keptBackup(), home / "dados" / BackupRestore::keptBackupName(restoreTime, 2));
    EXPECT_EQ(readBytes(kept), keptBytes) << "the first copy is never replaced";

    // And the second copy holds what the wrong restore brought.
    BackupRestore again(servicesFor(home), report);
    ASSERT_EQ(again.restoreFrom(qtPath(undo.keptBackup())), Outcome::Succeeded);
    EXPECT_EQ(fileTree(rdg(home)), fileTree(rdg(other)));
    EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(BackupRestoreTest, KeptCopyNamesTheMinuteOfTheRestore)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(restoreTime);
    EXPECT_EQ(BackupRestore::keptBackupName(restoreTime),
              "panelume-antes-da-restauracao-" + at.toString("yyyy-MM-dd-HHmm").toStdString()
                  + ".bkr");
    EXPECT_EQ(BackupRestore::keptBackupName(restoreTime + 59),
              BackupRestore::keptBackupName(restoreTime));
    EXPECT_EQ(BackupRestore::keptBackupName(restoreTime, 3),
              "panelume-antes-da-restauracao-" + at.toString("yyyy-MM-dd-HHmm").toStdString()
                  + "-3.bkr");
}

// The copy of the recipes about to be replaced cannot be made: nothing is replaced.
TEST_F(BackupRestoreTest, KeptCopyThatCannotBeWrittenStopsTheRestore)
{
    const fs::path other = dir / "other";
    testsupport::makeInstallation(other, recipeLines("Outra", "semilustracao.jpg", "outra"));
    writeBytes(rdg(other) / "rtf" / "outra.rtf", "other text");
    ASSERT_EQ(BackupRestore(servicesFor(other), report).backupTo(qtPath(dir / "outra.bkr")),
              Outcome::Succeeded);

    const struct
    {
        const char *name;
        bool diskFull;         // when the copy is to take its name
        bool pictureIsFolder;  // a picture of the notebook that cannot be read
        const char *file;      // named in the log
        const char *reason;    // in the box
    } cases[] = {
        {"disk full", true, false, "panelume-antes-da-restauracao-", "Não foi possível gravar o arquivo"},
        {"unreadable picture", false, true, "bolo.jpg", "Não foi possível ler o arquivo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        copyFixtureNotebook(home);
        if (c.pictureIsFolder) {
            fs::remove(rdg(home) / "img" / "bolo.jpg");
            fs::create_directories(rdg(home) / "img" / "bolo.jpg");
        }
        const auto before = fileTree(home / "dados", testsupport::Folders::List);
        dialogs.clear();
        BackupRestore restore(servicesFor(home), report);
        if (c.diskFull) {
            restore.setKeptBackupCheckForTesting([](const fs::path &) { return false; });
        }
        EXPECT_EQ(restore.restoreFrom(qtPath(dir / "outra.bkr")), Outcome::Failed);
        EXPECT_FALSE(restore.restauracaoRealizada());
        EXPECT_TRUE(restore.keptBackup().empty());
        EXPECT_EQ(fileTree(home / "dados", testsupport::Folders::List), before)
            << "nothing replaced and no copy, whole or not, left behind";
        EXPECT_TRUE(report.messages.back().startsWith(
            " [ERRO FATAL] Erro guardando a cópia do caderno atual {" + QString::fromUtf8(c.file)))
            << report.messages.back().toStdString();
        EXPECT_EQ(report.statuses.back(), "Pronto. (obs: Erro na última tentativa de restauração)");
        ASSERT_EQ(dialogs.messages().size(), 1);
        const QString box = dialogs.lastMessage();
        EXPECT_TRUE(box.startsWith("Erro restaurando Backup: não foi possível guardar uma cópia "
                                   "do caderno atual antes de substituí-lo.\n\n"
                                   + QString::fromUtf8(c.reason)))
            << box.toStdString();
        EXPECT_TRUE(box.endsWith("Nada foi alterado: suas receitas continuam como estavam." + tryAgain))
            << box.toStdString();
    }
}

// A notebook whose recipes are damaged or gone is what a restore is for: what is missing
// from it does not stop the restore, which keeps what there is.
TEST_F(BackupRestoreTest, DamagedNotebookIsStillRestoredOver)
{
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    const auto original = fileTree(rdg(home));

    fs::remove(rdg(home) / "rtf" / "sopa.rtf");
    BackupRestore overDamaged(servicesFor(home), report);
    ASSERT_EQ(overDamaged.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_TRUE(report.messages.contains(
        " [INFO] Documento {sopa.rtf} ausente no caderno atual: fica fora da cópia"));
    EXPECT_EQ(overDamaged.errorCount(), 0);
    EXPECT_EQ(fileTree(rdg(home)), original);
    const std::vector<std::string> keptEntries = entryNames(overDamaged.keptBackup());
    EXPECT_EQ(std::count(keptEntries.begin(), keptEntries.end(), "sopa.rtf"), 0);
    EXPECT_EQ(std::count(keptEntries.begin(), keptEntries.end(), "bolo.rtf"), 1);

    fs::remove(rdg(home) / "index.rdg");
    BackupRestore overEmpty(servicesFor(home), report);
    ASSERT_EQ(overEmpty.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_TRUE(overEmpty.keptBackup().empty());
    EXPECT_TRUE(report.messages.contains(
        " [INFO] O caderno atual não tem índice de receitas: não há cópia a guardar"));
    EXPECT_EQ(fileTree(rdg(home)), original);
}

TEST_F(BackupRestoreTest, TemporaryFileOnAnotherFileSystemIsCopied)
{
    // The temporary file normally gets a second name beside the target; from another file
    // system it is copied instead, with the same result.
    struct stat shm
    {
    };
    struct stat here
    {
    };
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0
        || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "no second file system for temporary files";
    }
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "same")), Outcome::Succeeded);

    testsupport::TempDir unused; // a unique name for the folder below
    const fs::path otherTmp = fs::path("/dev/shm") / unused.path().filename();
    fs::create_directories(otherTmp);
    BackupRestore fromOtherTmp(servicesFor(home, otherTmp), report);
    const Outcome outcome = fromOtherTmp.backupTo(qtPath(dir / "other"));
    const bool left = !fs::is_empty(otherTmp);
    fs::remove_all(otherTmp);
    ASSERT_EQ(outcome, Outcome::Succeeded);
    EXPECT_FALSE(left) << "temporary backup file left behind";
    EXPECT_EQ(readBytes(dir / "other.bkr"), readBytes(dir / "same.bkr"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat((dir / "other.bkr").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u) << "the backup itself is an ordinary file";
}

TEST_F(BackupRestoreTest, PlaceholderStoredOnceAndMissingPictureCountedBothWays)
{
    testsupport::makeInstallation(home, recipeLines("A", "a.jpg", "a")
                                            + recipeLines("B", "semilustracao.jpg", "b")
                                            + recipeLines("C", "semilustracao.jpg", "c")
                                            + recipeLines("D", "sumiu.jpg", "d"));
    writeBytes(rdg(home) / "search.rdg", "");
    for (const char *doc : {"a", "b", "c", "d"}) {
        writeBytes(rdg(home) / "rtf" / (std::string(doc) + ".rtf"), doc);
    }
    writeBytes(rdg(home) / "img" / "a.jpg", "A");
    writeBytes(rdg(home) / "img" / "semilustracao.jpg", "S");

    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_EQ(backup.errorCount(), 1);
    const auto names = entryNames(dir / "b.bkr");
    EXPECT_EQ(std::count(names.begin(), names.end(), "semilustracao.jpg"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "sumiu.jpg"), 0);
    EXPECT_TRUE(report.messages.contains(" [ERRO] Imagem {sumiu.jpg} não existe"));
    EXPECT_EQ(report.messages.back(), " [INFO] Quantidade de Erros = 1");

    BackupRestore restore(servicesFor(home), report);
    ASSERT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_EQ(restore.errorCount(), 1);
    EXPECT_TRUE(report.messages.contains(" [ERRO] Erro Extraindo imagem {sumiu.jpg}"));
    EXPECT_TRUE(report.messages.contains(" [INFO] Quantidade de Erros = 1"));
    EXPECT_EQ(readBytes(rdg(home) / "img" / "semilustracao.jpg"), "S");
    EXPECT_FALSE(fs::exists(rdg(home) / "img" / "sumiu.jpg"));
}

TEST_F(BackupRestoreTest, MissingDocumentStopsTheBackup)
{
    testsupport::makeInstallation(home, recipeLines("A", "semilustracao.jpg", "nada"));
    writeBytes(rdg(home) / "search.rdg", "");
    writeBytes(dir / "b.bkr", "previous backup");
    BackupRestore backup(servicesFor(home), report);
    EXPECT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Failed);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Erro realizando Backup [!FileExists(nada.rtf)]\n\nTente novamente\n\n"
                          "Se o erro persistir\n\nElimine esta receita, utilizando o escritor e, "
                          "em seguida, tente realizar o Backup novamente."});
    EXPECT_EQ(report.messages.back(), " [ERRO FATAL] Arquivo {nada.rtf} não existe");
    EXPECT_EQ(report.statuses.back(), "Pronto. (obs: Erro na última tentativa de backup)");
    EXPECT_EQ(readBytes(dir / "b.bkr"), "previous backup");
    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary backup file left behind";
}

TEST_F(BackupRestoreTest, ASearchIndexNeverBuiltIsLeftOutAndBuiltAtTheFirstSearch)
{
    copyFixtureNotebook(home);
    fs::remove(rdg(home) / "search.rdg");
    const auto original = fileTree(rdg(home));
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_FALSE(fs::exists(rdg(home) / "search.rdg")) << "a backup builds nothing";
    const std::vector<std::string> entries = entryNames(dir / "b.bkr");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "index.rdg");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "search.rdg"), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    fs::remove_all(rdg(home) / "rtf");
    BackupRestore restore(servicesFor(home), report);
    ASSERT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_EQ(fileTree(rdg(home)), original);
}

TEST_F(BackupRestoreTest, MissingIndexStopsTheBackupAtItsFirstEntry)
{
    fs::create_directories(rdg(home));
    BackupRestore backup(servicesFor(home), report);
    EXPECT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Failed);
    // The box says why the file could not go in.
    EXPECT_EQ(
        dialogs.lastMessage(),
        "Erro Fatal realizando Backup [!f.addFileToBinaryFile(\"index.rdg\"...]\n\n"
            + QStringLiteral("Não foi possível abrir o arquivo %1: arquivo ou pasta inexistente")
                  .arg(qtPath(rdg(home) / "index.rdg"))
            + tryAgain);
    EXPECT_EQ(report.messages.back(), " [ERRO FATAL] Erro montando arquivo de Backup. Falha na "
                                      "inserção de {index.rdg}");
    EXPECT_EQ(report.statuses.back(),
              "Pronto. (obs: Erro na última tentativa de realização de backup)");
    EXPECT_FALSE(fs::exists(dir / "b.bkr"));
    EXPECT_TRUE(fs::is_empty(tmp));
}

struct TargetCase
{
    const char *name;
    const char *chosen;
    const char *written;
};
const TargetCase targetCases[] = {
    {"nominal_no_extension", "copia", "copia.bkr"},
    {"nominal_has_extension", "copia.bkr", "copia.bkr"},
    {"nominal_capital_extension_gets_another", "copia.BKR", "copia.BKR.bkr"},
    {"nominal_other_extension", "copia.zip", "copia.zip.bkr"},
};
class BackupTarget : public BackupRestoreTest, public ::testing::WithParamInterface<TargetCase>
{
};
INSTANTIATE_TEST_SUITE_P(Viewer, BackupTarget, ::testing::ValuesIn(targetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(BackupTarget, WritesToTheNameWithExtensionReplacingAnOldOne)
{
    copyFixtureNotebook(home);
    writeBytes(dir / GetParam().written, "old backup");
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / GetParam().chosen)), Outcome::Succeeded);
    EXPECT_EQ(readBytes(dir / GetParam().written).substr(0, 9), "BKR;1.0\r\n");
    EXPECT_EQ(folderNames(dir.path()).size(), 3u) << "only home, tmp and the backup";
}

TEST_F(BackupRestoreTest, TargetThatCannotBeReplacedIsReported)
{
    copyFixtureNotebook(home);
    fs::create_directories(dir / "b.bkr" / "inside");
    BackupRestore backup(servicesFor(home), report);
    EXPECT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Failed);
    EXPECT_EQ(report.messages.back(), " [ERRO FATAL] Erro na sobrescrita de arquivo já existente");
    // The message carries the system's reason.
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Erro realizando Backup [!DeleteFile(...)]\n\n"));
    EXPECT_TRUE(dialogs.lastMessage().contains("b.bkr: é uma pasta"))
        << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(
        dialogs.lastMessage().endsWith("\n\nEscolha um outro nome para o arquivo de backup"));
    EXPECT_TRUE(fs::is_directory(dir / "b.bkr" / "inside"));
    EXPECT_EQ(folderNames(dir.path()).size(), 3u) << "no copy left beside the target";
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(BackupRestoreTest, DialogsAskWithTheirTitlesAndCancelDoesNothing)
{
    BackupRestore procedures(servicesFor(home), report);
    dialogs.saveFileNext(std::nullopt);
    dialogs.openFileNext(std::nullopt);
    EXPECT_EQ(procedures.realizarBackup(), Outcome::Cancelled);
    EXPECT_EQ(procedures.restaurarBackup(), Outcome::Cancelled);
    ASSERT_EQ(dialogs.prompts().size(), 2u);
    const auto &save = dialogs.prompts()[0].file;
    EXPECT_EQ(save.title, "Escolha o local e o nome do arquivo de backup das receitas");
    EXPECT_EQ(save.filter, "Backup de anotações (*.bkr)|*.bkr");
    EXPECT_TRUE(save.defaultExtension.isEmpty());
    EXPECT_TRUE(save.confirmOverwrite);
    const auto &open = dialogs.prompts()[1].file;
    EXPECT_EQ(open.title, "Selecione o arquivo de Backup");
    EXPECT_EQ(open.filter, "Backup de anotações (*.bkr)|*.bkr");
    EXPECT_EQ(open.defaultExtension, "bkr");
    EXPECT_TRUE(open.mustExist);
    EXPECT_TRUE(report.statuses.isEmpty());
    EXPECT_EQ(report.clears, 0);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST_F(BackupRestoreTest, RestoreRefusesMissingFileAndOtherExtensions)
{
    copyFixtureNotebook(home);
    writeBytes(dir / "b.zip", "[FILEID]=index.rdg;0;");
    BackupRestore restore(servicesFor(home), report);
    EXPECT_EQ(restore.restoreFrom(qtPath(dir / "none.bkr")), Outcome::Failed);
    EXPECT_EQ(restore.restoreFrom(qtPath(dir / "b.zip")), Outcome::Failed);
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"Arquivo de Backup Não Existente", "Arquivo de Backup inválido"}));
    EXPECT_TRUE(report.statuses.isEmpty());
    EXPECT_EQ(fileTree(rdg(home)), fileTree(testsupport::dataPath("backup/notebook/dados/rdg")));
}

// A backup made elsewhere: entries written directly, without the first line.
void writeCrafted(const fs::path &path,
                  const std::vector<std::pair<std::string, std::string>> &entries)
{
    container::ContainerWriter writer;
    ASSERT_TRUE(writer.open(path));
    for (const auto &[name, content] : entries) {
        ASSERT_EQ(writer.addBytes(name, content), container::AddResult::Added);
    }
}

TEST_F(BackupRestoreTest, RestoreRefusesNamesThatLeaveTheWorkingFolder)
{
    copyFixtureNotebook(home);
    const std::string absolute = (dir / "absoluto.jpg").string();
    const std::string index =
        recipeLines("Boa", "ok.jpg", "ok") + recipeLines("M1", "../../fora.jpg", "../fora")
        + recipeLines("M2", absolute, "sub/dentro") + recipeLines("M3", "..", "x");
    writeCrafted(dir / "mau.BKR", {{"index.rdg", index},
                                   {"search.rdg", "s"},
                                   {"ok.jpg", "OK"},
                                   {"ok.rtf", "ok"},
                                   {"../../fora.jpg", "escaped"},
                                   {"../fora.rtf", "escaped"},
                                   {absolute, "escaped"},
                                   {"sub/dentro.rtf", "escaped"},
                                   {"..", "escaped"},
                                   {"x.rtf", "x"}});
    BackupRestore restore(servicesFor(home), report);
    ASSERT_EQ(restore.restoreFrom(qtPath(dir / "mau.BKR")), Outcome::Succeeded);
    EXPECT_EQ(restore.errorCount(), 5);
    EXPECT_EQ(report.messages.filter(" [ERRO] Nome de arquivo recusado {").size(), 5);
    EXPECT_TRUE(report.messages.contains(" [ERRO] Nome de arquivo recusado {../../fora.jpg}: "
                                         "aponta para fora do diretório de trabalho"));
    EXPECT_FALSE(fs::exists(dir / "absoluto.jpg"));
    EXPECT_FALSE(fs::exists(home / "fora.jpg"));
    EXPECT_FALSE(fs::exists(home / "dados" / "fora.jpg"));
    EXPECT_FALSE(fs::exists(rdg(home) / "fora.rtf"));
    EXPECT_EQ(fileTree(rdg(home)), (std::map<std::string, std::string>{{"index.rdg", index},
                                                                       {"search.rdg", "s"},
                                                                       {"img/ok.jpg", "OK"},
                                                                       {"rtf/ok.rtf", "ok"},
                                                                       {"rtf/x.rtf", "x"}}));
}

TEST_F(BackupRestoreTest, MissingEntriesStopTheRestoreAndKeepTheStore)
{
    copyFixtureNotebook(home);
    const auto original = fileTree(rdg(home));
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> entries;
        QString log;
        QString message;
    };
    const QString extractMessage =
        "Erro restaurando Backup [!f.getFileFromBinaryFile(...)]" + tryAgain;
    const Case cases[] = {
        {{}, " [ERRO FATAL] Erro Extraindo {index.rdg}", extractMessage},
        {{{"index.rdg", recipeLines("A", "a.jpg", "a")}, {"search.rdg", ""}, {"a.jpg", "A"}},
         " [ERRo FATAL] Erro Extraindo {a.rtf}",
         "Erro restaurando Backup [!f.getFileFromBinaryFile(...rtf)]" + tryAgain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        writeCrafted(dir / "x.bkr", c.entries);
        dialogs.clear();
        BackupRestore restore(servicesFor(home), report);
        EXPECT_EQ(restore.restoreFrom(qtPath(dir / "x.bkr")), Outcome::Failed);
        EXPECT_EQ(report.messages.back(), c.log);
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(report.statuses.back(), "Pronto. (obs: Erro na última tentativa de restauração)");
        EXPECT_FALSE(restore.restauracaoRealizada());
        EXPECT_EQ(fileTree(rdg(home)), original);
        fs::remove(dir / "x.bkr");
    }
}

TEST_F(BackupRestoreTest, FailedSwapPutsTheOldStoreBack)
{
    copyFixtureNotebook(home);
    const auto original = fileTree(rdg(home));
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    writeBytes(rdg(home) / "index.rdg", "changed since the backup");
    const auto changed = fileTree(rdg(home));

    // 0: the exchange of the two folders fails; 1, 2: on a file system that cannot
    // exchange them, the first or the second of the two renames fails.
    for (int failing : {0, 1, 2}) {
        SCOPED_TRACE(failing);
        dialogs.clear();
        BackupRestore restore(servicesFor(home), report);
        restore.setExchangeFoldersForTesting([&](const fs::path &, const fs::path &) {
            return failing == 0 ? BackupRestore::Exchange::Failed
                                : BackupRestore::Exchange::Unsupported;
        });
        int call = 0;
        restore.setRenameFolderForTesting([&](const fs::path &from, const fs::path &to) {
            return ++call != failing && ::rename(from.c_str(), to.c_str()) == 0;
        });
        EXPECT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Failed);
        EXPECT_EQ(report.messages.back(),
                  failing < 2 ? " [ERRO FATAL] Erro Reomeando diretório de dados"
                              : " [ERRO FATAL] Erro Reomeando diretório principal de dados");
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"Erro restaurando Backup [!MoveFile(...sDelDir)]" + tryAgain});
        EXPECT_EQ(fileTree(rdg(home)), changed);
        EXPECT_FALSE(restore.restauracaoRealizada());
        // Nor a copy of the recipes that are still in place.
        EXPECT_TRUE(restore.keptBackup().empty());
        for (const auto &name : folderNames(home / "dados")) {
            EXPECT_FALSE(name.starts_with("rdg_del")) << name;
            EXPECT_FALSE(name.starts_with("panelume-antes-da-restauracao")) << name;
        }
    }
    EXPECT_NE(changed, original);
}

TEST_F(BackupRestoreTest, WorstFailureTellsWhereTheStoreIsAndWhomToAsk)
{
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);

    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        const QString address = configured ? QStringLiteral("ajuda@exemplo.invalid")
                                           : BackupRestore::defaultSupportAddress;
        if (configured) {
            writeBytes(home / "dados" / "cfg" / "suporte.var", "ajuda@exemplo.invalid\r\n");
        }
        dialogs.clear();
        BackupRestore restore(servicesFor(home), report);
        EXPECT_EQ(restore.supportAddress(), address);
        fs::path movedTo;
        restore.setExchangeFoldersForTesting([](const fs::path &, const fs::path &) {
            return BackupRestore::Exchange::Unsupported;
        });
        int call = 0;
        restore.setRenameFolderForTesting([&](const fs::path &from, const fs::path &to) {
            if (++call > 1) {
                return false;
            }
            movedTo = to;
            return ::rename(from.c_str(), to.c_str()) == 0;
        });
        EXPECT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Failed);
        ASSERT_TRUE(fs::is_directory(movedTo));
        const QString old = qtPath(movedTo);
        const QString store = qtPath(rdg(home));
        const QString fix = "Suas receitas estão à salvo. porém o caderno não poderá reconhecê-las "
                            "agora.\n\nVocê poderá consertar este problema\nPara isso, basta "
                            "renomear o diretório ["
                            + old + "] para [" + store + "]";
        EXPECT_EQ(dialogs.messages(),
                  (QStringList{"Erro fatal...\n\nInfelizmente ocorreu algum problema na operação "
                               "de restauração. "
                                   + fix
                                   + ".\n\nSe em dificuldades, entre em contato com Zelvaro "
                                     "Software: "
                                   + address,
                               "Erro restaurando Backup [!MoveFile(...sDelDir)]" + tryAgain}));
        const qsizetype n = report.messages.size();
        ASSERT_GE(n, 2);
        EXPECT_EQ(report.messages[n - 2],
                  " [ERRO FATALÍSSIMO] [ATENÇÃO] Erro Reomeando diretório principal de dados" + fix
                      + ". Se em dificuldades, entre em contato com Zelvaro Software: " + address);
        EXPECT_EQ(report.messages[n - 1],
                  " [ERRO FATAL] Erro Reomeando diretório principal de dados");
        EXPECT_TRUE(
            report.statuses.contains("Erro Grave. Renomeie o diretório rdg_delxxx para rdg!"));
        EXPECT_EQ(report.statuses.back(), "Pronto. (obs: Erro na última tentativa de restauração)");
        // Put the store back for the next round.
        fs::remove_all(rdg(home));
        fs::rename(movedTo, rdg(home));
    }
}

} // namespace

namespace {

// Folders of the data folder whose names start so (working folders left behind).
int foldersStartingWith(const fs::path &dados, const std::string &prefix)
{
    int count = 0;
    for (const auto &item : fs::directory_iterator(dados)) {
        count += item.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(BackupRestoreTest, DamagedBackupIsRefusedBeforeAnythingIsSwapped)
{
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    const std::string whole = readBytes(dir / "b.bkr");
    writeBytes(rdg(home) / "img" / "bolo.jpg", "the user's newer picture");
    const auto current = fileTree(rdg(home));

    const struct
    {
        const char *name;
        std::string bytes;
    } damaged[] = {
        {"cut inside the last entry", whole.substr(0, whole.size() - 3)},
        {"cut inside the last header", whole.substr(0, whole.rfind("[FILEID]") + 12)},
        {"bytes behind the last entry", whole + "lixo"},
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.name);
        writeBytes(dir / "x.bkr", d.bytes);
        dialogs.clear();
        BackupRestore restore(servicesFor(home), report);
        EXPECT_EQ(restore.restoreFrom(qtPath(dir / "x.bkr")), Outcome::Failed);
        EXPECT_EQ(report.messages.back(),
                  " [ERRO FATAL] Arquivo de Backup danificado ou incompleto");
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(
            dialogs.lastMessage().startsWith("Arquivo de Backup danificado ou incompleto."));
        EXPECT_FALSE(restore.restauracaoRealizada());
        EXPECT_EQ(fileTree(rdg(home)), current);
        EXPECT_EQ(foldersStartingWith(home / "dados", "rdgrestore"), 0);
    }
}

TEST_F(BackupRestoreTest, BackupPackedWithEmptyEntriesIsRefusedBeforeAnythingIsSwapped)
{
    // A crafted backup whose entry table would take many times its size in memory.
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    std::string packed = readBytes(dir / "b.bkr");
    for (std::size_t i = 0; i < container::maxEntries; ++i) {
        packed += "[FILEID]=a;0;";
    }
    writeBytes(dir / "b.bkr", packed);
    const auto current = fileTree(rdg(home));
    dialogs.clear();
    BackupRestore restore(servicesFor(home), report);
    EXPECT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Failed);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("mais de 1000000 entradas")))
        << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(restore.restauracaoRealizada());
    EXPECT_EQ(fileTree(rdg(home)), current);
    EXPECT_EQ(foldersStartingWith(home / "dados", "rdgrestore"), 0);
}

TEST_F(BackupRestoreTest, PictureMissingFromTheBackupKeepsTheUsersPicture)
{
    testsupport::makeInstallation(home, recipeLines("A", "a.jpg", "a"));
    writeBytes(rdg(home) / "search.rdg", "");
    writeBytes(rdg(home) / "rtf" / "a.rtf", "a");
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded); // a.jpg missing: counted
    EXPECT_EQ(backup.errorCount(), 1);

    writeBytes(rdg(home) / "img" / "a.jpg", "the picture added since");
    BackupRestore restore(servicesFor(home), report);
    ASSERT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    EXPECT_EQ(restore.errorCount(), 1);
    EXPECT_EQ(readBytes(rdg(home) / "img" / "a.jpg"), "the picture added since");
    EXPECT_TRUE(report.messages.contains(
        " [INFO] Imagem {a.jpg} ausente no backup: mantida a imagem atual"));
}

TEST_F(BackupRestoreTest, PictureThatCannotBeWrittenStopsTheRestoreAndLeavesNothingBehind)
{
    copyFixtureNotebook(home);
    BackupRestore backup(servicesFor(home), report);
    ASSERT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Succeeded);
    const auto original = fileTree(rdg(home));

    BackupRestore restore(servicesFor(home), report);
    restore.setWriteRestoredForTesting([](const fs::path &path, std::string_view bytes) {
        if (path.extension() == ".jpg") {
            return false; // as a full disk would
        }
        testsupport::writeBytes(path, bytes);
        return true;
    });
    EXPECT_EQ(restore.restoreFrom(qtPath(dir / "b.bkr")), Outcome::Failed);
    EXPECT_TRUE(report.messages.back().startsWith(" [ERRO FATAL] Erro gravando imagem {"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(
        QStringLiteral("não foi possível gravar a imagem [bolo.jpg]. Nada foi alterado")));
    EXPECT_FALSE(restore.restauracaoRealizada());
    EXPECT_EQ(fileTree(rdg(home)), original);
    EXPECT_EQ(foldersStartingWith(home / "dados", "rdgrestore"), 0);
}

TEST_F(BackupRestoreTest, PictureThatExistsButCannotBeReadStopsTheBackup)
{
    copyFixtureNotebook(home);
    // A folder where the picture should be: there, but no file to read.
    fs::remove(rdg(home) / "img" / "bolo.jpg");
    fs::create_directories(rdg(home) / "img" / "bolo.jpg");
    BackupRestore backup(servicesFor(home), report);
    EXPECT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Failed);
    EXPECT_EQ(report.messages.back(),
              " [ERRO FATAL] Erro montando arquivo de Backup. Falha na inserção de {bolo.jpg}");
    EXPECT_FALSE(fs::exists(dir / "b.bkr"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The words that name the failed step, then why it failed.
    EXPECT_EQ(dialogs.lastMessage(),
              "Erro Fatal realizando Backup [!f.addFileToBinaryFile(\"bolo.jpg\"...]\n\n"
                  + QStringLiteral("Não foi possível ler o arquivo %1: é uma pasta")
                        .arg(qtPath(rdg(home) / "img" / "bolo.jpg"))
                  + tryAgain);
}

TEST_F(BackupRestoreTest, TemporaryFileThatCannotBeMadeIsNamedWithTheReason)
{
    copyFixtureNotebook(home);
    const fs::path missing = dir / "sem_pasta";
    BackupRestore backup(servicesFor(home, missing), report);
    EXPECT_EQ(backup.backupTo(qtPath(dir / "b.bkr")), Outcome::Failed);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString message = dialogs.lastMessage();
    EXPECT_TRUE(message.startsWith(
        "Erro Fatal realizando Backup [!f.addFileToBinaryFile(\"index.rdg\"...]\n\n"
        + QStringLiteral("Não foi possível criar o arquivo %1/bkptmp").arg(qtPath(missing))))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral(": arquivo ou pasta inexistente") + tryAgain))
        << message.toStdString();
    EXPECT_FALSE(fs::exists(dir / "b.bkr"));
}
