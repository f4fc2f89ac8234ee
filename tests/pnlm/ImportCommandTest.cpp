#include "support/FileTree.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using testsupport::dataPath;
using testsupport::readBytes;

struct ModeCase
{
    const char *mode;
    const char *boloBlock;     // the cake's recipe and category lines (UTF-8)
    const char *empanadaBlock; // the empanada's
    const char *report;        // the categories' lines of the report
};

// The notebook knows Bolos, Sobremesas and Pães; the pages bring the cake's own "bolo" and
// "Sem Glúten", the cuisines "Brasileira" and "Argentina" and keywords (see the pages).
const ModeCase modeCases[] = {
    {"own",
     "[recName];Bolo de Milho de Latinha;\r\n[catName];Bolos;\r\n[catName];Sem Glúten;\r\n[OBJ]",
     "[recName];Empanada de Carne;\r\n[catName];Sem Glúten;\r\n[OBJ]",
     "Categorias novas: Sem Glúten\nCategorias deixadas de fora: Brasileira, Argentina, "
     "Sobremesas, Festa Junina, Pães\n"},
    {"all",
     "[recName];Bolo de Milho de Latinha;\r\n[catName];Bolos;\r\n[catName];Sem Glúten;\r\n"
     "[catName];Brasileira;\r\n[catName];Sobremesas;\r\n[catName];Festa Junina;\r\n[OBJ]",
     "[recName];Empanada de Carne;\r\n[catName];Argentina;\r\n[catName];Pães;\r\n"
     "[catName];Sem Glúten;\r\n[OBJ]",
     "Categorias novas: Sem Glúten, Brasileira, Festa Junina, Argentina\n"},
    {"none", "[recName];Bolo de Milho de Latinha;\r\n[catName];Bolos;\r\n[OBJ]",
     "[recName];Empanada de Carne;\r\n[catName];Importadas;\r\n[OBJ]",
     "Categorias novas: Importadas\nCategorias deixadas de fora: Sem Glúten, Brasileira, "
     "Argentina, Sobremesas, Festa Junina, Pães\n"},
};

class PnlmImportCategories : public ::testing::TestWithParam<ModeCase>
{
protected:
    void SetUp() override
    {
        testsupport::makeInstallation(
            dir.path(), text::utf8ToCp1252("[recName];Pão de Queijo;\r\n[catName];Pães;\r\n"
                                           "[catName];Bolos;\r\n[catName];Sobremesas;\r\n"
                                           "[OBJ];[RICHTEXT];rt_paodequeijo1;0;10;pagewidth;"
                                           "textheight;\r\n"));
    }

    testsupport::ProgramResult import(std::vector<std::string> extra)
    {
        std::vector<std::string> args{"--data", dir.path().string(), "import",
                                      dataPath("import/categorias/bolo-de-milho.html").string(),
                                      dataPath("import/categorias/empanada.html").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::runProgram("pnlm", args);
    }

    testsupport::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Import, PnlmImportCategories, ::testing::ValuesIn(modeCases),
                         [](const auto &info) { return std::string(info.param.mode); });

TEST_P(PnlmImportCategories, EachModeGivesItsCategoriesAndSaysWhich)
{
    const ModeCase &c = GetParam();
    const auto result = import({"--categories", c.mode});
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const std::string index = text::cp1252ToUtf8(readBytes(dir / "dados/rdg/index.rdg"));
    EXPECT_NE(index.find(c.boloBlock), std::string::npos) << index;
    EXPECT_NE(index.find(c.empanadaBlock), std::string::npos) << index;
    EXPECT_TRUE(result.out.ends_with(c.report)) << result.out;
}

TEST(PnlmImportCategoriesOption, RefusesAnUnknownModeAndWritesNothing)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    const auto before = testsupport::fileTree(dir / "dados", testsupport::Folders::List);
    for (const std::vector<std::string> &tail :
         {std::vector<std::string>{"--categories", "some"}, {"--categories"}}) {
        std::vector<std::string> args{"--data", dir.path().string(), "import",
                                      dataPath("import/categorias/empanada.html").string()};
        args.insert(args.end(), tail.begin(), tail.end());
        const auto result = testsupport::runProgram("pnlm", args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("--categories precisa de own, all ou none"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(testsupport::fileTree(dir / "dados", testsupport::Folders::List), before);
}

// A dry run names the categories the import would bring, and writes nothing.
TEST(PnlmImportCategoriesOption, DryRunSaysWhichCategoriesWouldCome)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    const auto before = testsupport::fileTree(dir / "dados", testsupport::Folders::List);
    const auto result = testsupport::runProgram(
        "pnlm", {"--data", dir.path().string(), "import",
                 dataPath("import/categorias/bolo-de-milho.html").string(), "--dry-run"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Categorias novas que seriam criadas: bolo, Sem Glúten\n"
                              "Categorias deixadas de fora: Brasileira, sobremesa, Festa Junina\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(testsupport::fileTree(dir / "dados", testsupport::Folders::List), before);
}

} // namespace
