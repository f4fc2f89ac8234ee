#include "support/NotebookBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include "text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using testsupport::runProgram;

TEST(PnlmSearch, ReindexWritesTheIndexAndSearchPrintsHitsAndStatus)
{
    testsupport::TempDir dir;
    testsupport::NotebookBuilder index;
    index.recipe(text::utf8ToCp1252("Pão de Ló")).category("Doces").document("pao");
    index.recipe("Canjica").category("Festa Junina").category("Doces").document("canjica");
    testsupport::makeInstallation(dir.path(), index.text());
    testsupport::writeBytes(dir / "dados/rdg/rtf/pao.rtf", "{\\rtf1 Ovos e a\\'e7\\'facar}");
    testsupport::writeBytes(dir / "dados/rdg/rtf/canjica.rtf", "{\\rtf1 Milho e a\\'e7\\'facar}");
    const std::string data = dir.path().string();

    // Without an index file, search builds it first, as the viewer does.
    auto hits = runProgram("pnlm", {"--data", data, "search", "AÇÚCAR"});
    EXPECT_EQ(hits.exitCode, 0) << hits.err;
    EXPECT_EQ(hits.out, "Doces\tPão de Ló\nFesta Junina\tCanjica\n2 receitas encontrados.\n");
    const std::string built = testsupport::readBytes(dir / "dados/rdg/search.rdg");

    std::filesystem::remove(dir / "dados/rdg/search.rdg");
    auto reindex = runProgram("pnlm", {"--data", data, "reindex"});
    EXPECT_EQ(reindex.exitCode, 0) << reindex.err;
    EXPECT_EQ(testsupport::readBytes(dir / "dados/rdg/search.rdg"), built);

    EXPECT_EQ(runProgram("pnlm", {"--data", data, "search", "milho"}).out,
              "Festa Junina\tCanjica\nApenas um receita encontrada.\n");
    EXPECT_EQ(runProgram("pnlm", {"--data", data, "search", " "}).out, "Nada Encontrado.\n");
    EXPECT_EQ(runProgram("pnlm", {"--data", data, "search"}).exitCode, 2);

    // A document gone: its recipe is still found by its name, and the loss is reported.
    std::filesystem::remove(dir / "dados/rdg/rtf/pao.rtf");
    auto partial = runProgram("pnlm", {"--data", data, "reindex"});
    EXPECT_EQ(partial.exitCode, 0) << partial.err;
    EXPECT_NE(partial.err.find("pao.rtf"), std::string::npos) << partial.err;
    EXPECT_EQ(runProgram("pnlm", {"--data", data, "search", "pão de"}).out,
              "Doces\tPão de Ló\nApenas um receita encontrada.\n");
    EXPECT_EQ(runProgram("pnlm", {"--data", data, "search", "ovos"}).out, "Nada Encontrado.\n");
}

} // namespace
