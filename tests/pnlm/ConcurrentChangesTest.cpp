// Many programs changing one notebook at once: every change that reported success is in
// the index exactly once with its files, and nothing else is lost or left behind.

#include "notebook/NotebookChange.h"
#include "notebook/OrphanFiles.h"
#include "notebook/RecipeSave.h"
#include "platform/StoreMessages.h"
#include "store/TReceitas.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "text/Lines.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::runProgram;
using testsupport::writeBytes;

namespace {

struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(dir.path(), "");
        writeBytes(dir / "dados/rdg/img/semilustracao.jpg", "placeholder");
        writeBytes(dir / "texto.txt", "Misture e asse.\n");
    }
    testsupport::ProgramResult pnlm(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--data", dir.path().string()});
        return runProgram("pnlm", args);
    }
    std::vector<std::string> add(const std::string &name) const
    {
        return {"add", name, "--category", "Doces", "--text", (dir / "texto.txt").string()};
    }
    std::vector<std::string> lines() const
    {
        return text::splitLines(readBytes(dir / "dados/rdg/index.rdg"));
    }
    // How many blocks bear the name.
    int count(const std::string &name) const
    {
        const std::vector<std::string> all = lines();
        return static_cast<int>(std::count(all.begin(), all.end(), "[recName];" + name + ";"));
    }
    // Every document and picture the index names is there, and nothing else is but
    // `leftByEdits` (an edit keeps the document its recipe had).
    void expectWhole(const std::vector<fs::path> &leftByEdits = {}) const
    {
        for (const std::string &line : lines()) {
            if (line.starts_with("[OBJ];[RICHTEXT];")) {
                const std::string name = line.substr(17, line.find(';', 17) - 17);
                EXPECT_TRUE(fs::exists(dir / "dados/rdg/rtf" / (name + ".rtf"))) << name;
            }
        }
        std::vector<fs::path> orphans;
        ASSERT_TRUE(notebook::OrphanFiles(dir.path()).find(orphans));
        EXPECT_EQ(orphans, leftByEdits);
        // The search index a change left is the one a whole build makes.
        const std::string kept = readBytes(dir / "dados/rdg/search.rdg");
        ASSERT_EQ(pnlm({"reindex"}).exitCode, 0);
        EXPECT_EQ(kept, readBytes(dir / "dados/rdg/search.rdg"));
    }

    testsupport::TempDir dir;
};

// Runs every command at once, each in a program of its own.
std::vector<testsupport::ProgramResult> together(const Notebook &nb,
                                                 const std::vector<std::vector<std::string>> &runs)
{
    std::vector<testsupport::ProgramResult> results(runs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = nb.pnlm(runs[i]); });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    return results;
}

TEST(ConcurrentChanges, DistinctNamesAddedAtOnceAreAllKeptAndFound)
{
    Notebook nb;
    ASSERT_EQ(nb.pnlm({"reindex"}).exitCode, 0);
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 24; ++i) {
        runs.push_back(nb.add("Receita " + std::to_string(i)));
    }
    const auto results = together(nb, runs);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(results[i].exitCode, 0) << results[i].err;
        EXPECT_EQ(results[i].out, "Receita inserida\n");
        EXPECT_EQ(nb.count("Receita " + std::to_string(i)), 1) << i;
    }
    EXPECT_NE(nb.pnlm({"search", "receita 17"}).out.find("Doces\tReceita 17\n"), std::string::npos);
    nb.expectWhole();
}

TEST(ConcurrentChanges, OneNameAddedManyTimesAtOnceIsKeptOnce)
{
    Notebook nb;
    ASSERT_EQ(nb.pnlm({"reindex"}).exitCode, 0);
    const auto results = together(nb, std::vector(10, nb.add("Pudim")));
    const auto saved = std::count_if(results.begin(), results.end(),
                                     [](const auto &r) { return r.exitCode == 0; });
    EXPECT_EQ(saved, 1);
    for (const auto &r : results) {
        if (r.exitCode != 0) {
            EXPECT_NE(r.err.find("já existe no caderno"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(nb.count("Pudim"), 1);
    nb.expectWhole();
}

TEST(ConcurrentChanges, AddsDeletesReindexesAndAnEditTogetherLoseNothing)
{
    Notebook nb;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(nb.pnlm(nb.add("Velha " + std::to_string(i))).exitCode, 0);
    }
    ASSERT_EQ(nb.pnlm(nb.add("Base")).exitCode, 0);
    ASSERT_EQ(nb.pnlm({"reindex"}).exitCode, 0);
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back({"delete", "Velha " + std::to_string(i)});
        runs.push_back(nb.add("Nova " + std::to_string(i)));
    }
    runs.push_back({"reindex"});
    runs.push_back({"reindex"});

    // Meanwhile this process edits "Base" again and again, as the writer would.
    testsupport::TestServices ts{nb.dir.path()};
    store::TReceitas recipes{nb.dir.path(), ts.messages};
    notebook::RecipeSave save{ts.services(), recipes};
    int edits = 0;
    std::thread others([&] { (void)together(nb, runs); });
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(recipes.load());
        notebook::RecipeDraft draft;
        draft.mode = notebook::RecipeDraft::Mode::Editing;
        draft.edited = *save.identityOf("Base");
        draft.name = "Base";
        draft.categories = {"Doces", "Bolos"};
        draft.picture = draft.initialPicture = save.placeholderPath();
        QTextDocument text;
        text.setPlainText(QStringLiteral("edição %1").arg(i));
        edits += save.save(draft, text).result == notebook::SaveOutcome::Result::Saved ? 1 : 0;
    }
    others.join();

    EXPECT_EQ(edits, 6);
    EXPECT_EQ(nb.count("Base"), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(nb.count("Velha " + std::to_string(i)), 0) << i;
        EXPECT_EQ(nb.count("Nova " + std::to_string(i)), 1) << i;
    }
    EXPECT_EQ(notebook::NotebookChange::recipeCount(nb.lines()), 9);
    EXPECT_EQ(nb.pnlm({"search", "edição 5"}).out, "Doces\tBase\nApenas um receita encontrada.\n");
    std::vector<fs::path> formerTexts;
    for (int n = 1; n <= 6; ++n) {
        formerTexts.push_back("dados/rdg/rtf/rt_base" + std::to_string(n) + ".rtf");
    }
    nb.expectWhole(formerTexts);
}

TEST(ConcurrentChanges, ImportsBesideAddsLoseNothingAndAreFoundAtOnce)
{
    Notebook nb;
    ASSERT_EQ(nb.pnlm({"reindex"}).exitCode, 0);
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 6; ++i) {
        // Two recipes a file, one with a category of its own, one given the import's.
        const std::string n = std::to_string(i);
        std::string mmf = "MMMMM----- Recipe via Meal-Master\n      Title: Torta de banana " + n
                          + "\n Categories: Tortas\n\n      2    bananas\n\n  Asse a torta " + n
                          + " com canela.\nMMMMM\n\nMMMMM----- Recipe via Meal-Master\n"
                            "      Title: Suco de caju "
                          + n + "\n\n      1 c  caju\n\n  Bata o caju.\nMMMMM\n";
        const fs::path file = nb.dir / ("lote" + n + ".mmf");
        writeBytes(file, mmf);
        runs.push_back({"import", file.string()});
        runs.push_back(nb.add("Avulsa " + n));
    }
    const auto results = together(nb, runs);
    for (const auto &r : results) {
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(nb.count("Torta de Banana " + n), 1) << i;
        EXPECT_EQ(nb.count("Suco de Caju " + n), 1) << i;
        EXPECT_EQ(nb.count("Avulsa " + n), 1) << i;
    }
    EXPECT_EQ(notebook::NotebookChange::recipeCount(nb.lines()), 18);
    EXPECT_EQ(nb.pnlm({"search", "torta 4 com canela"}).out,
              "Tortas\tTorta de Banana 4\nApenas um receita encontrada.\n");
    nb.expectWhole();
}

} // namespace
