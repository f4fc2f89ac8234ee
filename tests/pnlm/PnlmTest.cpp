#include "support/FileTree.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

using testsupport::runProgram;
using testsupport::TempDir;

struct Installation
{
    explicit Installation(std::string_view index)
    {
        testsupport::makeInstallation(dir.path(), index);
    }
    std::vector<std::string> args(std::vector<std::string> rest) const
    {
        rest.insert(rest.begin(), {"--data", dir.path().string()});
        return rest;
    }
    TempDir dir;
};

TEST(Pnlm, ListsRecipesCategoriesAndCountInUtf8)
{
    Installation notebook(testsupport::readBytes(testsupport::dataPath("store/three_recipes.rdg")));
    auto list = runProgram("pnlm", notebook.args({"list"}));
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "0\tBolo de Fubá\tBolos, Doces\n"
                        "1\tPão de Queijo\tPães, bolos\n"
                        "2\tCaldo Verde\tSopas\n");
    auto categories = runProgram("pnlm", notebook.args({"categories"}));
    EXPECT_EQ(categories.out, "Bolos\nDoces\nPães\n  bolos  \nSopas\n");
    EXPECT_EQ(runProgram("pnlm", notebook.args({"count"})).out, "3\n");
}

TEST(Pnlm, ListsTenThousandRecipes)
{
    std::string index;
    for (int i = 0; i < 10000; ++i) {
        index += "[recName];Receita " + std::to_string(i) + ";\r\n[catName];C"
                 + std::to_string(i % 7) + ";\r\n";
    }
    Installation notebook(index);
    auto list = runProgram("pnlm", notebook.args({"list"}));
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 10000);
    EXPECT_NE(list.out.find("9999\tReceita 9999\tC3\n"), std::string::npos);
}

TEST(Pnlm, ReportsAMissingIndexAndBadUsage)
{
    TempDir empty;
    // A folder without dados/ is no notebook: said with the folder's name.
    auto noNotebook = runProgram("pnlm", {"--data", empty.path().string(), "list"});
    EXPECT_EQ(noNotebook.exitCode, 2);
    EXPECT_NE(noNotebook.err.find(empty.path().string()), std::string::npos) << noNotebook.err;
    EXPECT_NE(noNotebook.err.find("\"dados\""), std::string::npos) << noNotebook.err;
    std::filesystem::create_directory(empty / "dados");
    auto missing = runProgram("pnlm", {"--data", empty.path().string(), "list"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("index.rdg"), std::string::npos);
    EXPECT_EQ(runProgram("pnlm", {"nada"}).exitCode, 2);
    EXPECT_EQ(runProgram("pnlm", {"--data"}).exitCode, 2);
    EXPECT_EQ(runProgram("pnlm", {"--help"}).exitCode, 0);
}

TEST(Pnlm, StandardErrorIsForTheUsersErrorsOnly)
{
    // Run as root or from a service there is no desktop session; Qt's notes about it must
    // not reach the user.
    Installation notebook("[recName];Bolo;\r\n");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto count = runProgram("pnlm", notebook.args({"count"}));
    if (!saved.isEmpty()) {
        qputenv("XDG_RUNTIME_DIR", saved);
    }
    EXPECT_EQ(count.exitCode, 0);
    EXPECT_EQ(count.out, "1\n");
    EXPECT_EQ(count.err, "");

    const auto unknown = runProgram("pnlm", {"nada"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err.rfind("pnlm: comando desconhecido: nada\n", 0), 0u) << unknown.err;
    EXPECT_NE(unknown.err.find("uso: pnlm"), std::string::npos);
}

TEST(Pnlm, SaysTheSystemsReasonInPortuguese)
{
    TempDir empty;
    std::filesystem::create_directory(empty / "dados");
    const auto missing = runProgram("pnlm", {"--data", empty.path().string(), "count"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("index.rdg: arquivo ou pasta inexistente"), std::string::npos)
        << missing.err;
}

TEST(Pnlm, CheckTakesANameHoldingAZeroByteForMissingAsTheBackupDoes)
{
    // The system would read "bolo.jpg" for "bolo.jpg\0lixo" and find the file.
    using namespace std::string_literals;
    Installation notebook("[recName];Bolo;\r\n[catName];Doces;\r\n"
                          "[OBJ];[IMAGE];bolo.jpg\0lixo;0;0;real;real;\r\n"
                          "[OBJ];[RICHTEXT];bolo;0;0;pagewidth;textheight;\r\n"
                          "[recName];Pudim;\r\n[catName];Doces;\r\n"
                          "[OBJ];[IMAGE];bolo.jpg;0;0;real;real;\r\n"
                          "[OBJ];[RICHTEXT];bolo\0x;0;0;pagewidth;textheight;\r\n"s);
    testsupport::writeBytes(notebook.dir / "dados/rdg/img/bolo.jpg", "jpg");
    testsupport::writeBytes(notebook.dir / "dados/rdg/rtf/bolo.rtf", "{\\rtf1 bolo}");
    testsupport::writeBytes(notebook.dir / "dados/rdg/rtf/bolo", "no document");
    const auto check = runProgram("pnlm", notebook.args({"check"}));
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("falta: dados/rdg/img/bolo.jpg\\0lixo (receita \"Bolo\", linha 3 de "
                             "dados/rdg/index.rdg)\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("falta: dados/rdg/rtf/bolo\\0x.rtf (receita \"Pudim\", linha 8 "),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("falta: dados/rdg/img/bolo.jpg "), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("falta: dados/rdg/rtf/bolo.rtf"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find('\0'), std::string::npos);
}

} // namespace

namespace {

// Every file of a folder tree with its bytes, by relative path.
using testsupport::fileTree;

TEST(PnlmGenerate, MakesTheSameValidNotebookForTheSameSeed)
{
    TempDir dir;
    const auto first = runProgram("pnlm", {"generate", "60", (dir / "a").string(), "--seed", "5"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(runProgram("pnlm", {"generate", "60", (dir / "b").string(), "--seed", "5"}).exitCode,
              0);
    const auto a = fileTree(dir / "a/dados/rdg");
    EXPECT_EQ(a, fileTree(dir / "b/dados/rdg"));

    EXPECT_EQ(runProgram("pnlm", {"--data", (dir / "a").string(), "count"}).out, "60\n");
    const auto check = runProgram("pnlm", {"--data", (dir / "a").string(), "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    // Names never repeat, each recipe has one to three categories, some have no picture.
    const auto list = runProgram("pnlm", {"--data", (dir / "a").string(), "list"});
    std::set<std::string> names;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t nameStart = line.find('\t') + 1;
        const std::size_t categoriesStart = line.find('\t', nameStart) + 1;
        EXPECT_TRUE(names.insert(line.substr(nameStart, categoriesStart - 1 - nameStart)).second);
        const auto commas =
            std::count(line.begin() + static_cast<long>(categoriesStart), line.end(), ',');
        EXPECT_LE(commas, 2);
    }
    EXPECT_EQ(names.size(), 60U);
    const std::string &index = a.at("index.rdg");
    EXPECT_NE(index.find("semilustracao.jpg"), std::string::npos);
    EXPECT_NE(index.find(";real;real;"), std::string::npos);

    // Another seed, another notebook; an existing notebook is never overwritten.
    ASSERT_EQ(runProgram("pnlm", {"generate", "60", (dir / "c").string(), "--seed", "6"}).exitCode,
              0);
    EXPECT_NE(fileTree(dir / "c/dados/rdg").at("index.rdg"), index);
    const auto again = runProgram("pnlm", {"generate", "10", (dir / "a").string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(fileTree(dir / "a/dados/rdg"), a);
}

} // namespace
