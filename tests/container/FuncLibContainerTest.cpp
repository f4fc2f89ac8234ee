#include "funclib/TFuncLib.h"
#include "support/TestServices.h"

#include "platform/InstallPaths.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Services.h"

#include "support/QtPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

using testsupport::qtPath;

class FuncLibContainer : public ::testing::Test
{
protected:
    TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::ScriptedDialogs &dialogs = ts.dialogs;
    funclib::TFuncLib f{ts.services()};
};

TEST_F(FuncLibContainer, FilesComeOutByName)
{
    writeBytes(dir / "c.bin", "[FILEID]=a.txt;5;hello[FILEID]=vazio;0;");

    EXPECT_TRUE(f.getFileFromBinaryFile("a.txt", qtPath(dir / "c.bin"), qtPath(dir / "out.txt")));
    EXPECT_EQ(readBytes(dir / "out.txt"), "hello");
    writeBytes(dir / "out.txt", "old content");
    EXPECT_TRUE(f.getFileFromBinaryFile("vazio", qtPath(dir / "c.bin"), qtPath(dir / "out.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir / "out.txt"));
    EXPECT_EQ(readBytes(dir / "out.txt"), "");

    EXPECT_FALSE(f.getFileFromBinaryFile("A.TXT", qtPath(dir / "c.bin"), qtPath(dir / "none.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
    EXPECT_TRUE(dialogs.prompts().empty());
}

} // namespace
