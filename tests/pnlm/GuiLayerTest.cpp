#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::runProgram;

// With a platform plugin that does not exist, starting Qt's GUI layer ends the program; a
// command that lays out no text and draws nothing must not start it, so it still works.
class PnlmWithoutGuiLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "no-such-platform");
        const fs::path home = dir / "home";
        fs::create_directories(home);
        fs::copy(testsupport::dataPath("backup/notebook"), home, fs::copy_options::recursive);
        data = home.string();
        backup = (dir / "b.bkr").string();
    }
    void TearDown() override { qputenv("QT_QPA_PLATFORM", m_saved); }

    testsupport::TempDir dir;
    std::string data;
    std::string backup;

private:
    QByteArray m_saved;
};

TEST_F(PnlmWithoutGuiLayer, FileCommandsRunWithoutIt)
{
    const std::vector<std::vector<std::string>> commands = {
        {"--data", data, "list"},           {"--data", data, "count"},
        {"--data", data, "categories"},     {"--data", data, "search", "a"},
        {"--data", data, "backup", backup}, {"--data", data, "restore", backup},
        {"container", "list", backup},      {"--data", data, "check"},
    };
    for (const auto &args : commands) {
        const auto run = runProgram("pnlm", args);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run.err.find("platform"), std::string::npos) << run.err;
        if (args.back() != "check") { // check answers 1 for a notebook missing files
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
    }
}

TEST_F(PnlmWithoutGuiLayer, CommandsThatDrawStillNeedIt)
{
    // Shows the environment above really stops a GUI start: rendering rich text needs it.
    testsupport::writeBytes(dir / "r.rtf", "{\\rtf1 Bolo}");
    const auto run = runProgram("pnlm", {"rtf2txt", (dir / "r.rtf").string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("platform"), std::string::npos) << run.err;
}

} // namespace
