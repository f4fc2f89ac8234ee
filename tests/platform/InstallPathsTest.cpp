// Where the notebook lives: the chosen folder, the portable copy beside the program and the
// user's folder made from the installed copy; the first-start copy; the bad folders.

#include "platform/InstallPaths.h"

#include "support/CheckedDialogs.h"
#include "support/FileTree.h"
#include "support/QtPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

namespace fs = std::filesystem;
using platform::NotebookLayout;
using platform::NotebookProblem;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

using testsupport::qtPath;

bool isRoot()
{
    return ::geteuid() == 0;
}

// Opening a notebook hands its folder to the children through PANELUME_DATA; the test
// gives the variable back as it found it.
class KeepDataVariable
{
public:
    KeepDataVariable()
        : m_saved(qgetenv("PANELUME_DATA")), m_was(qEnvironmentVariableIsSet("PANELUME_DATA"))
    {
    }
    ~KeepDataVariable()
    {
        if (m_was) {
            qputenv("PANELUME_DATA", m_saved);
        } else {
            qunsetenv("PANELUME_DATA");
        }
    }

private:
    QByteArray m_saved;
    bool m_was;
};

// A machine: an installation under prefix/ (bin/ and share/panelume/), a home folder, and
// room for chosen folders.
class Machine
{
public:
    Machine()
    {
        fs::create_directories(bin());
        shipFile("dados/cfg/som.var", "1\r\n");
        shipFile("dados/img_gallery/covers/capa1.jpg", "capa 1");
        shipFile("dados/bin/Folheto.bin", "programa");
        shipFile("dados/rdg/rtf/bolo.rtf", "{\\rtf1 bolo}");
        shipFile("dados/rdg/img/bolo.jpg", "foto do bolo");
        shipFile("dados/rdg/index.rdg", "[recName];Bolo;\r\n");
        shipFile("leiame.doc", "leia-me");
        fs::create_directories(home());
    }

    fs::path bin() const { return m_root / "prefix/bin"; }
    fs::path shipped() const { return m_root / "prefix/share/panelume"; }
    fs::path home() const { return m_root / "home"; }
    fs::path userNotebook() const { return home() / ".local/share/panelume"; }
    fs::path operator/(std::string_view name) const { return m_root / name; }

    void shipFile(std::string_view relative, std::string_view bytes) const
    {
        writeBytes(shipped() / relative, bytes);
    }

    platform::StartEnvironment environment() const
    {
        platform::StartEnvironment environment;
        environment.programDir = bin();
        environment.home = QString::fromStdString(home().string());
        return environment;
    }

private:
    TempDir m_root;
};

void makeNotebook(const fs::path &folder)
{
    writeBytes(folder / "dados/rdg/index.rdg", "[recName];Pudim;\r\n");
}

TEST(NotebookFolder, IsFoundInItsOrder)
{
    Machine machine;
    makeNotebook(machine / "opcao");
    makeNotebook(machine / "variavel");
    makeNotebook(machine.bin());

    platform::StartEnvironment environment = machine.environment();
    environment.data = machine / "opcao";
    environment.dataVariable = qtPath(machine / "variavel");
    platform::NotebookStart start = platform::findNotebook(environment);
    EXPECT_EQ(start.layout, NotebookLayout::Chosen);
    EXPECT_EQ(start.folder, machine / "opcao");

    // Named absolutely, as the programs it starts from other folders must find it.
    environment.data = "relativa/";
    EXPECT_EQ(platform::findNotebook(environment).folder, fs::current_path() / "relativa");

    environment.data.reset();
    start = platform::findNotebook(environment);
    EXPECT_EQ(start.layout, NotebookLayout::Chosen);
    EXPECT_EQ(start.folder, machine / "variavel");

    environment.dataVariable.clear();
    start = platform::findNotebook(environment);
    ASSERT_TRUE(start.ok()) << start.message().toStdString();
    EXPECT_EQ(start.layout, NotebookLayout::Portable);
    EXPECT_EQ(start.folder, machine.bin());
    EXPECT_FALSE(fs::exists(machine.userNotebook())) << "a portable start makes no user folder";

    fs::remove_all(machine.bin() / "dados");
    start = platform::findNotebook(environment);
    ASSERT_TRUE(start.ok()) << start.message().toStdString();
    EXPECT_EQ(start.layout, NotebookLayout::Installed);
    EXPECT_EQ(start.folder, machine.userNotebook());

    environment.xdgDataHome = qtPath(machine / "xdg");
    EXPECT_EQ(platform::findNotebook(environment).folder, machine / "xdg/panelume");
    environment.xdgDataHome = QStringLiteral("relativa/xdg"); // invalid, so ignored
    EXPECT_EQ(platform::findNotebook(environment).folder, machine.userNotebook());
}

TEST(NotebookFolder, ProgramFilesComeFromTheInstallation)
{
    Machine machine;
    makeNotebook(machine / "compartilhada");
    platform::StartEnvironment environment = machine.environment();
    environment.dataVariable = qtPath(machine / "compartilhada");
    const platform::InstallPaths paths = platform::findNotebook(environment).paths();
    EXPECT_EQ(paths.installDir(), machine / "compartilhada");
    EXPECT_EQ(paths.at("dados/rdg/index.rdg"), machine / "compartilhada/dados/rdg/index.rdg");
    EXPECT_EQ(paths.program("Devoduvi"), machine.bin() / "Devoduvi");
    EXPECT_EQ(paths.shipped("dados/bin/Folheto.bin"),
              (machine.shipped() / "dados/bin/Folheto.bin").lexically_normal());
}

TEST(NotebookFolder, AReadOnlyCopyBesideTheProgramSeedsTheUsersNotebook)
{
    if (isRoot()) {
        GTEST_SKIP() << "root writes everywhere";
    }
    Machine machine;
    fs::remove_all(machine.shipped());
    makeNotebook(machine.bin());
    fs::permissions(machine.bin() / "dados", fs::perms::owner_write, fs::perm_options::remove);
    const platform::NotebookStart start = platform::findNotebook(machine.environment());
    fs::permissions(machine.bin() / "dados", fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(start.ok()) << start.message().toStdString();
    EXPECT_EQ(start.layout, NotebookLayout::Installed);
    EXPECT_EQ(readBytes(machine.userNotebook() / "dados/rdg/index.rdg"), "[recName];Pudim;\r\n");
}

TEST(NotebookFolder, ABadChosenFolderIsNamedAndNothingIsMade)
{
    Machine machine;
    makeNotebook(machine.bin()); // a portable notebook that must not be taken instead
    fs::create_directories(machine / "vazia");
    testsupport::writeBytes(machine / "arquivo", "não é um caderno");
    struct Case
    {
        const char *folder;
        NotebookProblem problem;
        const char *says;
        bool creatable;
    };
    const Case cases[] = {
        {"nao-existe", NotebookProblem::Missing, "não existe", true},
        {"vazia", NotebookProblem::NoNotebook, "\"dados\"", true},
        // A file is no missing folder: nothing is offered to be made over it.
        {"arquivo", NotebookProblem::NotAFolder, "não é uma pasta", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        platform::StartEnvironment environment = machine.environment();
        environment.dataVariable = qtPath(machine / c.folder);
        const platform::NotebookStart start = platform::findNotebook(environment);
        EXPECT_EQ(start.problem, c.problem);
        const QString message = start.message();
        EXPECT_TRUE(message.contains(qtPath(machine / c.folder))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("PANELUME_DATA")));
        EXPECT_EQ(start.canCreate(), c.creatable);
    }
    EXPECT_FALSE(fs::exists(machine / "nao-existe"));
    EXPECT_TRUE(fs::is_empty(machine / "vazia"));
    EXPECT_TRUE(fs::is_empty(machine.home()));

    if (!isRoot()) {
        makeNotebook(machine / "fechada");
        fs::permissions(machine / "fechada", fs::perms::owner_write, fs::perm_options::remove);
        platform::StartEnvironment environment = machine.environment();
        environment.data = machine / "fechada";
        const platform::NotebookStart start = platform::findNotebook(environment);
        fs::permissions(machine / "fechada", fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(start.problem, NotebookProblem::NotWritable);
        EXPECT_TRUE(start.message().contains(qtPath(machine / "fechada")));
        EXPECT_FALSE(start.canCreate());
    }
}

TEST(NotebookFolder, TheViewerOffersToMakeANotebookInTheChosenFolder)
{
    Machine machine;
    platform::StartEnvironment environment = machine.environment();
    environment.dataVariable = qtPath(machine / "familia/receitas");
    const KeepDataVariable keep;

    testsupport::CheckedDialogs refused;
    refused.answerNext(platform::Dialogs::Answer::No);
    EXPECT_FALSE(platform::openNotebook(environment, refused, true));
    EXPECT_FALSE(fs::exists(machine / "familia"));
    ASSERT_EQ(refused.prompts().size(), 1u);
    EXPECT_TRUE(refused.prompts()[0].text.contains(qtPath(machine / "familia/receitas")));

    testsupport::CheckedDialogs accepted;
    accepted.answerNext(platform::Dialogs::Answer::Yes);
    const std::optional<platform::InstallPaths> paths =
        platform::openNotebook(environment, accepted, true);
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->installDir(), machine / "familia/receitas");
    EXPECT_EQ(readBytes(machine / "familia/receitas/dados/rdg/index.rdg"), "[recName];Bolo;\r\n");
    EXPECT_TRUE(accepted.messages().isEmpty());
    EXPECT_TRUE(fs::is_empty(machine.home()));

    // The writer only says what is wrong.
    testsupport::CheckedDialogs writer;
    environment.dataVariable = qtPath(machine / "outra");
    EXPECT_FALSE(platform::openNotebook(environment, writer, false));
    EXPECT_TRUE(writer.lastMessage().contains(qtPath(machine / "outra")));
    EXPECT_TRUE(writer.unexpected().isEmpty());
}

// Every file of a folder with its bytes, by relative path.
using testsupport::fileTree;

TEST(FirstStartCopy, AnInterruptedCopyIsCompletedOnTheNextStart)
{
    Machine machine;
    const auto shipped = fileTree(machine.shipped());
    for (int stopAt : {0, 3, static_cast<int>(shipped.size()) - 1}) {
        SCOPED_TRACE(stopAt);
        TempDir user;
        int checked = 0;
        const text::Status stopped = platform::copyMissing(
            machine.shipped(), user.path(), [&](const fs::path &) { return checked++ < stopAt; });
        EXPECT_EQ(stopped.kind(), text::Status::Kind::Cancelled);
        // Whatever was copied is whole; the recipe index, copied last, is not there yet.
        for (const auto &[name, bytes] : fileTree(user.path())) {
            EXPECT_EQ(bytes, shipped.at(name)) << name;
        }
        EXPECT_FALSE(fs::exists(user / "dados/rdg/index.rdg"));

        int copied = -1;
        const text::Status completed =
            platform::copyMissing(machine.shipped(), user.path(), {}, &copied);
        EXPECT_TRUE(completed.ok()) << completed.message();
        EXPECT_EQ(copied, static_cast<int>(shipped.size()) - stopAt);
        EXPECT_EQ(fileTree(user.path()), shipped);
    }
}

TEST(FirstStartCopy, NeverOverwritesAndAddsANewVersionsFilesBeside)
{
    Machine machine;
    ASSERT_TRUE(platform::findNotebook(machine.environment()).ok());
    const fs::path user = machine.userNotebook();
    writeBytes(user / "dados/cfg/som.var", "0\r\n");
    writeBytes(user / "dados/rdg/index.rdg", "[recName];Sopa;\r\n");
    fs::remove(user / "dados/rdg/rtf/bolo.rtf"); // the user deleted the demo's recipe
    fs::remove(user / "dados/rdg/img/bolo.jpg");

    machine.shipFile("dados/img_gallery/covers/capa2.jpg", "capa nova");
    machine.shipFile("dados/rdg/rtf/torta.rtf", "{\\rtf1 torta}");
    machine.shipFile("dados/cfg/som.var", "2\r\n");
    const platform::NotebookStart again = platform::findNotebook(machine.environment());
    ASSERT_TRUE(again.ok()) << again.message().toStdString();

    EXPECT_EQ(readBytes(user / "dados/cfg/som.var"), "0\r\n");
    EXPECT_EQ(readBytes(user / "dados/rdg/index.rdg"), "[recName];Sopa;\r\n");
    EXPECT_EQ(readBytes(user / "dados/img_gallery/covers/capa2.jpg"), "capa nova");
    // The user's own recipes get no demo files beside them.
    EXPECT_FALSE(fs::exists(user / "dados/rdg/rtf/bolo.rtf"));
    EXPECT_FALSE(fs::exists(user / "dados/rdg/rtf/torta.rtf"));
}

TEST(FirstStartCopy, AFailedCopyNamesTheUsersFolder)
{
    Machine machine;
    writeBytes(machine.home() / ".local/share", "um arquivo onde deveria haver uma pasta");
    const platform::NotebookStart start = platform::findNotebook(machine.environment());
    EXPECT_EQ(start.problem, NotebookProblem::CopyFailed);
    EXPECT_TRUE(start.message().contains(qtPath(machine.userNotebook())));

    fs::remove_all(machine.shipped());
    fs::remove(machine.home() / ".local/share");
    EXPECT_EQ(platform::findNotebook(machine.environment()).problem,
              NotebookProblem::NoInstallation);
}

// Sets an environment variable for one scope and gives it back as it was.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_saved(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_was) {
            qputenv(m_name, m_saved);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char *m_name;
    QByteArray m_saved;
    bool m_was;
};

// Where save dialogs open: the desktop's documents folder, in the user's language, and home
// when there is none yet.
TEST(DocumentsFolder, IsTheDesktopsOrHome)
{
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config");
    const ScopedVariable homeVariable("HOME", QByteArray::fromStdString(home.string()));
    const ScopedVariable config("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));

    EXPECT_EQ(platform::userDocumentsDir(), qtPath(home));
    fs::create_directories(home / "Documents");
    EXPECT_EQ(platform::userDocumentsDir(), qtPath(home / "Documents"));
    writeBytes(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    EXPECT_EQ(platform::userDocumentsDir(), qtPath(home)) << "named but never made";
    fs::create_directories(home / "Documentos");
    EXPECT_EQ(platform::userDocumentsDir(), qtPath(home / "Documentos"));

    platform::InstallPaths paths(dir / "caderno");
    EXPECT_EQ(paths.documentsDir(), qtPath(home / "Documentos"));
    paths.setDocumentsDir(qtPath(dir.path()));
    EXPECT_EQ(paths.documentsDir(), qtPath(dir.path()));
}

} // namespace
