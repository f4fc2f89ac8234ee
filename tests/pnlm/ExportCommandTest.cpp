#include "container/Container.h"
#include "richtext/Jpeg.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace {

using testsupport::readBytes;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeBytes;

const char *recipeRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                        "\\f0\\fs24{\\b P\\'e3o de L\\'f3}\\par Bata 1 < 2 & 3 ovos.\\par}";

// A notebook of two recipes, the second without its picture file.
struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(dir.path(),
                                      "[recName];P\xE3o de L\xF3;\r\n[catName];Bolos;\r\n"
                                      "[OBJ];[IMAGE];pao.jpg;2;10;120;90;\r\n"
                                      "[OBJ];[RICHTEXT];pao;0;100;pagewidth;textheight;\r\n"
                                      "[recName];Estreita;\r\n[catName];Bolos;\r\n"
                                      "[OBJ];[IMAGE];falta.jpg;0;0;real;real;\r\n"
                                      "[OBJ];[RICHTEXT];pao;0;100;200;textheight;\r\n");
        writeBytes(dir / "dados/rdg/rtf/pao.rtf", recipeRtf);
        QImage picture(50, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(richtext::writeJpeg(
            picture, QString::fromStdString((dir / "dados/rdg/img/pao.jpg").string())));
        writeBytes(dir / "dados/bin/Folheto.bin", std::string("\x7f"
                                                              "ELF [FILEID]=\0 code;",
                                                              20));
    }
    testsupport::ProgramResult run(std::vector<std::string> rest) const
    {
        rest.insert(rest.begin(), {"--data", dir.path().string(), "export"});
        return runProgram("pnlm", rest);
    }
    TempDir dir;
    TempDir out;
};

TEST(PnlmExport, WritesEachKindAndPrintsThePath)
{
    Notebook notebook;
    const struct
    {
        const char *kind;
        const char *given;
        const char *written;
    } cases[] = {{"html", "r.HTML", "r.HTML.html"},
                 {"exe", "r", "r.exe"},
                 {"rtf", "r.rtf", "r.rtf"},
                 {"txt", "r", "r.txt"},
                 {"jpg", "r", "r.jpg"}};
    for (const auto &c : cases) {
        const auto result = notebook.run({"Pão de Ló", c.kind, (notebook.out / c.given).string()});
        EXPECT_EQ(result.exitCode, 0) << c.kind << ": " << result.err;
        EXPECT_EQ(result.out, (notebook.out / c.written).string() + "\n") << c.kind;
        EXPECT_TRUE(std::filesystem::is_regular_file(notebook.out / c.written)) << c.kind;
    }
    EXPECT_EQ(readBytes(notebook.out / "r.txt"), "P\xE3o de L\xF3\r\nBata 1 < 2 & 3 ovos.\r\n");
    EXPECT_NE(readBytes(notebook.out / "r.HTML.html").find("Bata 1 &lt; 2 &amp; 3 ovos."),
              std::string::npos);
    ASSERT_TRUE(
        container::extractFile("pnlm_rtf1", notebook.out / "r.exe", notebook.out / "back.rtf"));
    EXPECT_EQ(readBytes(notebook.out / "back.rtf"), recipeRtf);
    struct stat st
    {
    };
    ASSERT_EQ(::stat((notebook.out / "r.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    // As wide as twice the text of a page of the notebook's design size, the picture above.
    const QImage picture =
        richtext::readJpeg(QString::fromStdString((notebook.out / "r.jpg").string()));
    EXPECT_EQ(picture.width(), 2 * 336);
    EXPECT_EQ(picture.height(), 40 + 200);
}

// The file system takes names of up to 255 bytes; the temporary files beside them must not
// need more.
TEST(PnlmExport, EveryKindWritesTheLongestLegalName)
{
    Notebook notebook;
    std::string stem = "b"; // then two-byte letters, so that a cut could fall inside one
    while (stem.size() + 2 <= 250) {
        stem += "ã";
    }
    for (const char *kind : {"html", "rtf", "txt", "jpg", "exe"}) {
        const std::string name =
            stem + std::string(254 - stem.size() - std::strlen(kind), 'x') + "." + kind;
        ASSERT_EQ(name.size(), 255u);
        const auto result = notebook.run({"Pão de Ló", kind, (notebook.out / name).string()});
        EXPECT_EQ(result.exitCode, 0) << kind << ": " << result.err;
        EXPECT_TRUE(std::filesystem::exists(notebook.out / name)) << kind;
    }
}

TEST(PnlmExport, ATextObjectOfItsOwnWidthAndAMissingPicture)
{
    // A missing picture is shown as the placeholder, which this notebook lacks too: the text
    // alone, twice its object's width.
    Notebook notebook;
    const auto result = notebook.run({"Estreita", "jpg", (notebook.out / "e").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage picture =
        richtext::readJpeg(QString::fromStdString((notebook.out / "e.jpg").string()));
    EXPECT_EQ(picture.width(), 400);
    EXPECT_EQ(picture.height(), 200);
}

TEST(PnlmExport, ReportsUsageUnknownRecipesAndFailedWrites)
{
    Notebook notebook;
    EXPECT_EQ(notebook.run({"Pão de Ló", "doc", (notebook.out / "r").string()}).exitCode, 2);
    EXPECT_EQ(notebook.run({"Pão de Ló", "html"}).exitCode, 2);

    const auto unknown = notebook.run({"Pudim", "txt", (notebook.out / "r").string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("Pudim"), std::string::npos) << unknown.err;

    const auto missingFolder =
        notebook.run({"Pão de Ló", "rtf", (notebook.out / "falta/r").string()});
    EXPECT_EQ(missingFolder.exitCode, 1);
    EXPECT_NE(missingFolder.err.find("não foi gravado"), std::string::npos) << missingFolder.err;
    EXPECT_TRUE(missingFolder.out.empty());
    EXPECT_TRUE(std::filesystem::is_empty(notebook.out.path()));
}

TEST(PnlmExport, ARecipeProgramComesFromTheToolsInstallationWhenTheNotebookHasNone)
{
    // A notebook restored from a backup holds no recipe program of its own.
    Notebook notebook;
    std::filesystem::remove(notebook.dir / "dados/bin/Folheto.bin");
    const auto made = notebook.run({"Pão de Ló", "exe", (notebook.out / "r").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string installed =
        readBytes(std::filesystem::path(PANELUME_BIN_DIR) / "dados/bin/Folheto.bin");
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(readBytes(notebook.out / "r.exe").substr(0, installed.size()), installed);
    ASSERT_TRUE(
        container::extractFile("pnlm_rtf1", notebook.out / "r.exe", notebook.out / "back.rtf"));
    EXPECT_EQ(readBytes(notebook.out / "back.rtf"), recipeRtf);

    // A copy of the tool with no recipe program beside it names both places it looked in.
    TempDir alone;
    std::filesystem::copy_file(std::filesystem::path(PANELUME_BIN_DIR) / "pnlm", alone / "pnlm");
    std::filesystem::permissions(alone / "pnlm", std::filesystem::perms::owner_all);
    const auto failed =
        runProgram((alone / "pnlm").string(), {"--data", notebook.dir.path().string(), "export",
                                               "Pão de Ló", "exe", (notebook.out / "s").string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find((notebook.dir / "dados/bin/Folheto.bin").string()), std::string::npos)
        << failed.err;
    EXPECT_NE(failed.err.find((alone / "dados/bin/Folheto.bin").string()), std::string::npos)
        << failed.err;
    EXPECT_FALSE(std::filesystem::exists(notebook.out / "s.exe"));
}

} // namespace
