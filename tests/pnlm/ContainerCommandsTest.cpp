// pnlm's container, backup and restore commands, run as a separate process.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

struct PnlmRun
{
    int code;
    std::string out;
    std::string err;
};

std::string quoted(const std::string &arg)
{
    std::string q = "'";
    for (const char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

PnlmRun pnlm(const testsupport::TempDir &dir, const std::vector<std::string> &args)
{
    std::string command = quoted(std::string(PANELUME_BIN_DIR) + "/pnlm");
    for (const auto &arg : args) {
        command += " " + quoted(arg);
    }
    command += " >" + quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readBytes(dir / "stdout"),
            readBytes(dir / "stderr")};
}

TEST(PnlmContainer, AddListExtract)
{
    testsupport::TempDir dir;
    const std::string c = (dir / "c.bin").string();
    writeBytes(dir / "hello.txt", "hello");
    writeBytes(dir / "pão.txt", "pão");
    EXPECT_EQ(pnlm(dir, {"container", "add", c, "a.txt", (dir / "hello.txt").string()}).code, 0);
    EXPECT_EQ(pnlm(dir, {"container", "add", c, "pão", (dir / "pão.txt").string()}).code, 0);
    EXPECT_EQ(readBytes(dir / "c.bin"), "[FILEID]=a.txt;5;hello[FILEID]=p\xe3o;4;p\xc3\xa3o");

    const PnlmRun list = pnlm(dir, {"container", "list", c});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "a.txt\t5\t17\np\xc3\xa3o\t4\t37\n");

    EXPECT_EQ(pnlm(dir, {"container", "extract", c, "pão", (dir / "out").string()}).code, 0);
    EXPECT_EQ(readBytes(dir / "out"), "p\xc3\xa3o");
}

TEST(PnlmContainer, RefusedOrMissingEntriesExitWithOne)
{
    testsupport::TempDir dir;
    const std::string c = (dir / "c.bin").string();
    writeBytes(dir / "src", "x");
    const PnlmRun refused = pnlm(dir, {"container", "add", c, "a;b", (dir / "src").string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Palavra(s) reservada(s)"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "c.bin"));

    EXPECT_EQ(pnlm(dir, {"container", "add", c, "a", (dir / "none").string()}).code, 1);
    EXPECT_EQ(pnlm(dir, {"container", "add", c, "a", (dir / "src").string()}).code, 0);
    EXPECT_EQ(pnlm(dir, {"container", "extract", c, "A", (dir / "out").string()}).code, 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(pnlm(dir, {"container", "list", (dir / "none").string()}).code, 1);
    EXPECT_EQ(pnlm(dir, {"container", "extract", c}).code, 2);
}

TEST(PnlmContainer, ContainerPackedWithEmptyEntriesIsRefusedWithItsReason)
{
    testsupport::TempDir dir;
    std::string packed;
    for (int i = 0; i <= 1000000; ++i) {
        packed += "[FILEID]=a;0;";
    }
    writeBytes(dir / "packed.bin", packed);
    const std::string c = (dir / "packed.bin").string();
    const std::string reason = c + ": mais de 1000000 entradas";
    const PnlmRun list = pnlm(dir, {"container", "list", c});
    EXPECT_EQ(list.code, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_NE(list.err.find(reason), std::string::npos) << list.err;
    const PnlmRun extract = pnlm(dir, {"container", "extract", c, "a", (dir / "out").string()});
    EXPECT_EQ(extract.code, 1);
    EXPECT_NE(extract.err.find(reason), std::string::npos) << extract.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(PnlmBackup, BackupAndRestorePrintTheirLog)
{
    testsupport::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    fs::copy(testsupport::dataPath("backup/notebook"), home, fs::copy_options::recursive);

    const PnlmRun backup = pnlm(dir, {"--data", home.string(), "backup", (dir / "b").string()});
    EXPECT_EQ(backup.code, 0) << backup.err;
    EXPECT_NE(backup.out.find(" [INFO] Backup Realizado com sucesso!\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "b.bkr"));

    writeBytes(home / "dados" / "rdg" / "index.rdg", "changed");
    const PnlmRun restore =
        pnlm(dir, {"--data", home.string(), "restore", (dir / "b.bkr").string()});
    EXPECT_EQ(restore.code, 0) << restore.err;
    EXPECT_NE(restore.out.find(" [INFO] Quantidade de Erros = 0\n"), std::string::npos);
    EXPECT_EQ(readBytes(home / "dados" / "rdg" / "index.rdg"),
              readBytes(testsupport::dataPath("backup/notebook/dados/rdg/index.rdg")));

    // Its last line names the copy of the recipes it replaced; restoring that undoes it.
    const std::string notice = " [INFO] As receitas substituídas foram guardadas em [";
    const std::size_t at = restore.out.rfind(notice);
    ASSERT_NE(at, std::string::npos) << restore.out;
    const std::size_t start = at + notice.size();
    const std::string kept = restore.out.substr(start, restore.out.find(']', start) - start);
    EXPECT_EQ(fs::path(kept).parent_path(), home / "dados");
    EXPECT_TRUE(restore.out.ends_with(
        "]. Para desfazer esta restauração, restaure este arquivo.\n"));
    const PnlmRun undo = pnlm(dir, {"--data", home.string(), "restore", kept});
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(readBytes(home / "dados" / "rdg" / "index.rdg"), "changed");

    const PnlmRun wrong = pnlm(dir, {"--data", home.string(), "restore", (dir / "b").string()});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.find("Arquivo de Backup Não Existente"), std::string::npos);
}

} // namespace
