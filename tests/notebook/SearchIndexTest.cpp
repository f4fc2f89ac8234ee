#include "notebook/SearchIndex.h"

#include "support/NamedCase.h"
#include "support/NotebookBuilder.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"

#include "text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using testsupport::cp1252;

using testsupport::PrintTo;
using testsupport::readBytes;
using testsupport::writeBytes;

// Three recipes as the writer writes them (categories before objects); one document spans
// a word over two paragraphs, another holds a ";".
struct Notebook
{
    Notebook()
    {
        testsupport::NotebookBuilder index;
        index.recipe(cp1252("Pão de Ló")).category("Doces").category("  Festas Juninas ");
        index.picture("pao.jpg").document("pao");
        index.recipe("Caldo Verde").category("Sopas").document("caldo");
        index.recipe(cp1252("Açorda")).category("Sopas").document("acorda");
        testsupport::makeInstallation(dir.path(), index.text());
        writeDocument(
            "pao",
            R"x({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}}\f0 Bata os OVOS\par com a\'e7\'facar})x");
        writeDocument("caldo", R"x({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Couve; batata\par})x");
        writeDocument("acorda", "P\xc3O alentejano");
    }
    void writeDocument(std::string_view name, std::string_view bytes) const
    {
        writeBytes(dir / ("dados/rdg/rtf/" + std::string(name) + ".rtf"), bytes);
    }
    std::filesystem::path searchFile() const { return dir / "dados/rdg/search.rdg"; }

    testsupport::TempDir dir;
};

TEST(SearchIndex, BuildsOneFoldedLinePerRecipe)
{
    Notebook notebook;
    notebook::SearchIndex index(notebook.dir.path());
    ASSERT_TRUE(index.build());
    EXPECT_EQ(readBytes(notebook.searchFile()),
              cp1252("Pão de Ló;Doces;doces;pao de lo;festas juninas;bata os ovoscom acucar;\r\n"
                     "Caldo Verde;Sopas;sopas;caldo verde;couve; batata;\r\n"
                     "Açorda;Sopas;sopas;acorda;pao alentejano;\r\n"));
    ASSERT_EQ(index.lineCount(), 3u);

    // A second index over the same file reads what the first wrote.
    notebook::SearchIndex reread(notebook.dir.path());
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.line(2), index.line(2));
}

struct SearchCase
{
    const char *name;
    const char *term; // UTF-8
    std::vector<std::string> names;
    std::vector<std::string> categories;
    const char *status;
};

const SearchCase searchCases[] = {
    {"nominal_capitals_and_accents",
     "AÇÚCAR",
     {"Pão de Ló"},
     {"Doces"},
     "Apenas um receita encontrada."},
    {"nominal_without_accents",
     "acucar",
     {"Pão de Ló"},
     {"Doces"},
     "Apenas um receita encontrada."},
    {"nominal_second_category_shows_first",
     "juninas",
     {"Pão de Ló"},
     {"Doces"},
     "Apenas um receita encontrada."},
    {"nominal_across_a_line_break",
     "ovoscom",
     {"Pão de Ló"},
     {"Doces"},
     "Apenas um receita encontrada."},
    {"nominal_many_hits_in_index_order",
     "  SOPAS ",
     {"Caldo Verde", "Açorda"},
     {"Sopas", "Sopas"},
     "2 receitas encontrados."},
    {"nominal_three_hits",
     "a",
     {"Pão de Ló", "Caldo Verde", "Açorda"},
     {"Doces", "Sopas", "Sopas"},
     "3 receitas encontrados."},
    {"nominal_plain_text_document",
     "pão",
     {"Pão de Ló", "Açorda"},
     {"Doces", "Sopas"},
     "2 receitas encontrados."},
    {"robust_empty_term", "", {}, {}, "Nada Encontrado."},
    {"robust_blank_term", "   ", {}, {}, "Nada Encontrado."},
    {"robust_no_match", "chocolate", {}, {}, "Nada Encontrado."},
    {"robust_line_break_in_term", "ovos\ncom", {}, {}, "Nada Encontrado."},
    {"robust_semicolon_alone", ";", {}, {}, "Nada Encontrado."},
    {"robust_term_across_two_fields", "pão de ló;festas", {}, {}, "Nada Encontrado."},
    {"robust_semicolon_of_a_document", "couve;", {}, {}, "Nada Encontrado."},
};

class Search : public ::testing::TestWithParam<SearchCase>
{
};
INSTANTIATE_TEST_SUITE_P(SearchIndex, Search, ::testing::ValuesIn(searchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Search, FindsTheFoldedTermInNameCategoriesAndText)
{
    const SearchCase &c = GetParam();
    Notebook notebook;
    notebook::SearchIndex index(notebook.dir.path());
    ASSERT_TRUE(index.build());
    const auto hits = index.searchTyped(QString::fromUtf8(c.term));
    EXPECT_EQ(hits.size(), index.search(cp1252(c.term)).size());
    std::vector<std::string> names, categories;
    for (const auto &hit : hits) {
        names.push_back(text::cp1252ToUtf8(hit.name));
        categories.push_back(text::cp1252ToUtf8(hit.category));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(categories, c.categories);
    EXPECT_EQ(notebook::SearchIndex::statusText(hits.size()), c.status);
}

// Characters Windows-1252 cannot hold become one "?" each, a surrogate pair one in all, even
// when a change of format falls between its halves; a paragraph break between the halves
// leaves two lone halves.
TEST(SearchIndex, CharactersOutsideWindows1252FoldToOneQuestionMarkEach)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(
        dir.path(),
        testsupport::NotebookBuilder().recipe("R").category("C").document("doc").text());
    writeBytes(dir / "dados/rdg/rtf/doc.rtf",
               R"x({\rtf1 A\u-10179?\b\u-8704?\b0 B\u8364?\u257?C\u-10179?\par\u-8704?D})x");
    notebook::SearchIndex index(dir.path());
    ASSERT_TRUE(index.build());
    EXPECT_EQ(readBytes(dir / "dados/rdg/search.rdg"), "R;C;c;r;a?b\x80?c??d;\r\n");
    // A typed term with such a character finds nothing rather than every "?".
    EXPECT_EQ(index.searchTyped(QStringLiteral("a?b")).size(), 1u);
    EXPECT_TRUE(index.searchTyped(QString::fromUtf8("a\xF0\x9F\x8D\xB0")).empty());
    EXPECT_TRUE(index.searchTyped(QString::fromUtf8("宫")).empty());
}

TEST(SearchIndex, AMissingDocumentLeavesItsRecipeFoundByNameAndCategories)
{
    Notebook notebook;
    notebook::SearchIndex index(notebook.dir.path());
    ASSERT_TRUE(index.build());
    const std::string before = readBytes(notebook.searchFile());
    std::filesystem::remove(notebook.dir / "dados/rdg/rtf/caldo.rtf");
    ASSERT_TRUE(index.build());
    ASSERT_EQ(index.problems().size(), 1u);
    EXPECT_NE(index.problems()[0].find("caldo.rtf"), std::string::npos) << index.problems()[0];
    EXPECT_EQ(index.search("couve").size(), 0u);
    ASSERT_EQ(index.search("caldo").size(), 1u);
    EXPECT_EQ(index.search("sopas").size(), 2u);
    EXPECT_EQ(index.lineCount(), 3u);

    // Without a recipe index nothing is built, and the file stays.
    const std::string partial = readBytes(notebook.searchFile());
    std::filesystem::remove(notebook.dir / "dados/rdg/index.rdg");
    EXPECT_FALSE(index.build());
    EXPECT_EQ(readBytes(notebook.searchFile()), partial);
    EXPECT_NE(partial, before);
}

TEST(SearchIndex, OddFilesLoadAndSearchWithoutHarm)
{
    Notebook notebook;
    // A malformed line, a line without fields, bytes 0x80-0xFF and lone CR line ends.
    writeBytes(notebook.searchFile(), "sem campos\rA;B;\xe7\xe3o;\n;;;\r\n\x80\xff;\xfe");
    notebook::SearchIndex index(notebook.dir.path());
    ASSERT_TRUE(index.load());
    EXPECT_EQ(index.lineCount(), 4u);
    auto hits = index.search("campos");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].name, "sem campos");
    EXPECT_EQ(hits[0].category, "");
    // The term is folded, the lines are taken as they stand: accents in the file never match.
    EXPECT_EQ(index.search(cp1252("ÇÃO")).size(), 0u);
    EXPECT_EQ(index.search("\xfe").size(), 1u);
    EXPECT_EQ(readBytes(notebook.searchFile()), "sem campos\rA;B;\xe7\xe3o;\n;;;\r\n\x80\xff;\xfe");

    // No index file: loadOrBuild writes one.
    std::filesystem::remove(notebook.searchFile());
    notebook::SearchIndex fresh(notebook.dir.path());
    EXPECT_FALSE(fresh.load());
    ASSERT_TRUE(fresh.loadOrBuild());
    EXPECT_EQ(fresh.lineCount(), 3u);
}

TEST(SearchIndex, BuildReportsProgressEveryHundredRecipes)
{
    testsupport::TempDir dir;
    testsupport::NotebookBuilder index;
    for (int i = 0; i < 250; ++i) {
        index.recipe("R" + std::to_string(i)).category("C");
    }
    testsupport::makeInstallation(dir.path(), index.text());
    notebook::SearchIndex search(dir.path());
    std::vector<std::size_t> heard;
    ASSERT_TRUE(search.build([&heard](std::size_t done) { heard.push_back(done); }));
    EXPECT_EQ(heard, (std::vector<std::size_t>{100, 200}));
    EXPECT_EQ(search.lineCount(), 250u);
}

} // namespace

// The viewer's start leaves a present index on disk until the first search; a missing one
// is built at once, and one that has gone by the first search is built then.
TEST(SearchIndex, PrepareReadsThePresentIndexOnlyWhenASearchNeedsIt)
{
    Notebook notebook;
    const std::string kept = "Outra;X;x;outra;couve;\r\n";
    writeBytes(notebook.searchFile(), kept);
    notebook::SearchIndex index(notebook.dir.path());
    ASSERT_TRUE(index.prepare());
    EXPECT_EQ(index.lineCount(), 0u);
    EXPECT_EQ(readBytes(notebook.searchFile()), kept);
    ASSERT_TRUE(index.ready());
    ASSERT_EQ(index.search("couve").size(), 1u);
    EXPECT_EQ(index.search("couve")[0].name, "Outra");

    notebook::SearchIndex gone(notebook.dir.path());
    ASSERT_TRUE(gone.prepare());
    std::filesystem::remove(notebook.searchFile());
    ASSERT_TRUE(gone.ready());
    EXPECT_EQ(gone.lineCount(), 3u);
    EXPECT_TRUE(std::filesystem::exists(notebook.searchFile()));

    // A reload's build while the lines are still on disk holds the new lines; a failed
    // one leaves the file to be read at the next search.
    notebook::SearchIndex reloaded(notebook.dir.path());
    writeBytes(notebook.searchFile(), kept);
    ASSERT_TRUE(reloaded.prepare());
    std::filesystem::rename(notebook.dir / "dados/rdg/index.rdg",
                            notebook.dir / "dados/rdg/index.bak");
    EXPECT_FALSE(reloaded.build());
    ASSERT_TRUE(reloaded.ready());
    EXPECT_EQ(reloaded.search("outra").size(), 1u);
    std::filesystem::rename(notebook.dir / "dados/rdg/index.bak",
                            notebook.dir / "dados/rdg/index.rdg");
    ASSERT_TRUE(reloaded.build());
    EXPECT_EQ(reloaded.lineCount(), 3u);
    EXPECT_EQ(reloaded.search("outra").size(), 0u);

    notebook::SearchIndex missing(notebook.dir.path());
    std::filesystem::remove(notebook.searchFile());
    ASSERT_TRUE(missing.prepare());
    EXPECT_EQ(missing.lineCount(), 3u);
}
