#include "funclib/TFuncLib.h"
#include "support/TestServices.h"

#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

QString q(const std::filesystem::path &path)
{
    return platform::toQString(path);
}

class FuncLibContainer : public ::testing::Test
{
protected:
    TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::ScriptedDialogs &dialogs = ts.dialogs;
    funclib::TFuncLib f{ts.services()};
};

TEST_F(FuncLibContainer, AddedFilesComeBackOutByName)
{
    writeBytes(dir / "hello.txt", "hello");
    writeBytes(dir / "empty.txt", "");
    ASSERT_TRUE(f.addFileToBinaryFile("a.txt", q(dir / "hello.txt"), q(dir / "c.bin")));
    ASSERT_TRUE(f.addFileToBinaryFile("vazio", q(dir / "empty.txt"), q(dir / "c.bin")));
    EXPECT_EQ(readBytes(dir / "c.bin"), "[FILEID]=a.txt;5;hello[FILEID]=vazio;0;");

    EXPECT_TRUE(f.getFileFromBinaryFile("a.txt", q(dir / "c.bin"), q(dir / "out.txt")));
    EXPECT_EQ(readBytes(dir / "out.txt"), "hello");
    writeBytes(dir / "out.txt", "old content");
    EXPECT_TRUE(f.getFileFromBinaryFile("vazio", q(dir / "c.bin"), q(dir / "out.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir / "out.txt"));
    EXPECT_EQ(readBytes(dir / "out.txt"), "");

    EXPECT_FALSE(f.getFileFromBinaryFile("A.TXT", q(dir / "c.bin"), q(dir / "none.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
    EXPECT_TRUE(dialogs.prompts().empty());
}

TEST_F(FuncLibContainer, ReservedNameIsRefusedWithItsMessage)
{
    writeBytes(dir / "src", "x");
    writeBytes(dir / "c.bin", "BKR;1.0\r\n");
    for (const char *name : {"a;b", "x[FILEID]", ";"}) {
        SCOPED_TRACE(name);
        dialogs.clear();
        EXPECT_FALSE(f.addFileToBinaryFile(name, q(dir / "src"), q(dir / "c.bin")));
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(
            dialogs.lastMessage(),
            QStringLiteral("Não é possível inserir Arquivo. Palavra(s) reservada(s) "
                           "encontrada(s).\nNão é permitido inserir \"[FILEID]\" nem \";\" "));
    }
    EXPECT_EQ(readBytes(dir / "c.bin"), "BKR;1.0\r\n");
}

TEST_F(FuncLibContainer, MissingSourceFailsQuietlyAndCreatesNothing)
{
    EXPECT_FALSE(f.addFileToBinaryFile("a", q(dir / "missing"), q(dir / "c.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.bin"));
    EXPECT_TRUE(dialogs.prompts().empty());
}

} // namespace
