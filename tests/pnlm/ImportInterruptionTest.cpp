// An import that does not reach its end, killed or left by the reader of its output, leaves
// nothing in the notebook; and what a killed one staged goes with the next change.

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::runProgram;
using testsupport::writeBytes;
using namespace std::chrono_literals;

namespace {

// A MealMaster file of `recipes` short recipes, about 230 bytes each.
std::string mealMaster(int recipes)
{
    std::string out;
    for (int i = 0; i < recipes; ++i) {
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n \r\n      Title: Torta numero "
               + std::to_string(i)
               + "\r\n Categories: Tortas\r\n      Yield: 6\r\n \r\n      2 c  farinha\r\n"
                 "      1 ts fermento\r\n\r\n  Misture, abra a massa e asse por "
               + std::to_string(20 + i % 30) + " minutos.\r\n\r\nMMMMM\r\n\r\n";
    }
    return out;
}

struct Notebook
{
    Notebook() { testsupport::makeInstallation(dir.path(), ""); }
    std::vector<std::string> args(std::vector<std::string> rest) const
    {
        rest.insert(rest.begin(), {"--data", dir.path().string()});
        return rest;
    }
    testsupport::ProgramResult pnlm(std::vector<std::string> rest) const
    {
        return runProgram("pnlm", args(std::move(rest)));
    }
    std::vector<fs::path> staging() const
    {
        std::vector<fs::path> found;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir / "dados/rdg")) {
            if (entry.path().filename().string().starts_with(".importacao-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    // Waits until an import running has made its staging folder.
    fs::path awaitStaging() const
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::vector<fs::path> found = staging(); !found.empty()) {
                return found.front();
            }
            std::this_thread::sleep_for(2ms);
        }
        return {};
    }
    testsupport::TempDir dir;
};

// pnlm started with its standard output on `out` and its error on `err`, SIGPIPE at its
// default as a shell leaves it.
pid_t startPnlm(const std::vector<std::string> &args, int out, int err)
{
    std::vector<std::string> all{(fs::path(PANELUME_BIN_DIR) / "pnlm").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct File
{
    explicit File(const fs::path &path)
        : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
    {
    }
    ~File() { ::close(fd); }
    int fd;
};

TEST(ImportInterruption, WhatAKilledImportStagedIsCountedAndGoesWithTheNextChangeOrARepair)
{
    testsupport::TempDir work;
    writeBytes(work / "grande.mmf", mealMaster(150000));
    writeBytes(work / "texto.txt", "Misture e asse.\n");
    const File quiet(work / "saida");
    struct Case
    {
        const char *label;
        std::vector<std::string> next; // the command after the kill
        int exitCode;                  // check fails on the files a test notebook lacks
        std::string said;
    };
    const Case cases[] = {
        {"a recipe added",
         {"add", "Bolo", "--category", "Doces", "--text", (work / "texto.txt").string()}, 0,
         "Receita inserida"},
        {"a repair", {"check", "--repair"}, 1, "removida: dados/rdg/.importacao-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Notebook nb;
        const pid_t import = startPnlm(nb.args({"import", (work / "grande.mmf").string()}),
                                       quiet.fd, quiet.fd);
        const fs::path staged = nb.awaitStaging();
        ASSERT_FALSE(staged.empty());
        std::this_thread::sleep_for(300ms); // well into the staging
        ::kill(import, SIGKILL);
        EXPECT_EQ(exitCodeOf(import), 128 + SIGKILL);
        ASSERT_TRUE(fs::exists(staged));

        const auto check = nb.pnlm({"check"});
        EXPECT_NE(check.out.find("abandonada: dados/rdg/" + staged.filename().string()
                                 + " (importação interrompida, "),
                  std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find("1 pasta(s) de importação abandonada(s)"), std::string::npos)
            << check.out;

        const auto next = nb.pnlm(c.next);
        EXPECT_EQ(next.exitCode, c.exitCode) << next.err;
        EXPECT_NE(next.out.find(c.said), std::string::npos) << next.out;
        EXPECT_FALSE(fs::exists(staged));
        EXPECT_EQ(nb.pnlm({"check"}).out.find("abandonada"), std::string::npos);
        // Nothing of the killed import is in the notebook.
        EXPECT_EQ(readBytes(nb.dir / "dados/rdg/index.rdg").find("Torta"), std::string::npos);
    }
}

TEST(ImportInterruption, ARunningImportKeepsItsFolderWhileOthersChangeTheNotebook)
{
    testsupport::TempDir work;
    writeBytes(work / "grande.mmf", mealMaster(150000));
    writeBytes(work / "texto.txt", "Misture e asse.\n");
    const File said(work / "saida");
    Notebook nb;
    const pid_t import =
        startPnlm(nb.args({"import", (work / "grande.mmf").string()}), said.fd, said.fd);
    const fs::path staged = nb.awaitStaging();
    ASSERT_FALSE(staged.empty());
    const auto added =
        nb.pnlm({"add", "Bolo", "--category", "Doces", "--text", (work / "texto.txt").string()});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    const auto check = nb.pnlm({"check", "--repair"});
    const bool stillStaging = ::waitpid(import, nullptr, WNOHANG) == 0;
    EXPECT_TRUE(fs::exists(staged));
    EXPECT_EQ(check.out.find(staged.filename().string()), std::string::npos) << check.out;
    // Stopped as Ctrl+C stops it: the import takes its folder with it. (Letting it end
    // would leave a hundred thousand files for the test to remove.)
    ::kill(import, SIGTERM);
    EXPECT_EQ(exitCodeOf(import), 1);
    ASSERT_TRUE(stillStaging) << "the import ended before the other changes: make it larger";
    EXPECT_NE(readBytes(work / "saida").find("importação interrompida"), std::string::npos);
    EXPECT_TRUE(nb.staging().empty());
    EXPECT_EQ(nb.pnlm({"count"}).out, "1\n");
}

TEST(ImportInterruption, AReaderThatStopsEndsTheImportQuietlyWithItsOwnCode)
{
    testsupport::TempDir work;
    writeBytes(work / "grande.mmf", mealMaster(20000));
    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "import");
        Notebook nb;
        const std::string index = readBytes(nb.dir / "dados/rdg/index.rdg");
        std::vector<std::string> args{"import", "--json", (work / "grande.mmf").string()};
        if (dryRun) {
            args.push_back("--dry-run");
        }
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        const File err(work / "erro");
        const pid_t import = startPnlm(nb.args(args), pipeFds[1], err.fd);
        ::close(pipeFds[1]);
        // As `head -1`: the first line, then the reader goes away.
        std::string first;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            first.push_back(c);
        }
        ::close(pipeFds[0]);
        EXPECT_TRUE(first.starts_with("{\"categories\":[\"Tortas\"]")) << first;
        EXPECT_EQ(exitCodeOf(import), 3);
        const std::string said = readBytes(work / "erro");
        EXPECT_TRUE(said.starts_with("pnlm: a saída foi fechada antes do fim\n")) << said;
        EXPECT_EQ(said.find("fechada", said.find("fechada") + 1), std::string::npos)
            << "said once: " << said;
        EXPECT_TRUE(nb.staging().empty());
        EXPECT_EQ(readBytes(nb.dir / "dados/rdg/index.rdg"), index);
    }
}

TEST(PnlmMessages, NameWhatIsWrongInPortuguese)
{
    testsupport::TempDir work;
    Notebook nb;
    writeBytes(work / "arquivo.txt", "não é um caderno");
    struct Case
    {
        const char *label;
        std::string dataVariable; // PANELUME_DATA, when not empty
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> said;
        std::vector<std::string> never;
    };
    const std::string missing = (work / "nao-existe").string();
    const Case cases[] = {
        {"--data without a folder", "", {"--data", "", "list"}, 2,
         {"pnlm: --data precisa de uma pasta\n"}, {"não existe"}},
        {"PANELUME_DATA naming a file", (work / "arquivo.txt").string(), {"list"}, 2,
         {"não é uma pasta", (work / "arquivo.txt").string()}, {"não existe"}},
        {"a book into a missing folder", "", nb.args({"book", missing + "/livro.pdf"}), 1,
         {"Não foi possível criar o arquivo " + missing + "/livro.pdf: a pasta " + missing
          + " não existe"},
         {"No such file"}},
        {"a book under a file", "", nb.args({"book", (work / "arquivo.txt/livro.pdf").string()}),
         1, {"Não foi possível criar o arquivo", "não é uma pasta"}, {"Not a directory"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.dataVariable.empty()) {
            ::setenv("PANELUME_DATA", c.dataVariable.c_str(), 1);
        }
        const auto run = runProgram("pnlm", c.args);
        ::unsetenv("PANELUME_DATA");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        for (const std::string &text : c.said) {
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        }
        for (const std::string &text : c.never) {
            EXPECT_EQ(run.err.find(text), std::string::npos) << run.err;
        }
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

} // namespace
