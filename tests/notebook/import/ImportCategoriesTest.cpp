#include "notebook/import/ImportCategories.h"

#include "notebook/import/ImportRun.h"
#include "store/IndexFormat.h"
#include "support/FileTree.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <map>

using namespace notebook::import;
using testsupport::cp1252;
using testsupport::dataPath;
namespace fs = std::filesystem;

namespace {

struct KeyCase
{
    const char *imported; // UTF-8
    const char *notebook; // UTF-8
    bool same;
};

// Singular and plural, letter case and accents meet; other words do not.
constexpr KeyCase keyCases[] = {
    {"bolo", "Bolos", true},
    {"sobremesa", "Sobremesas", true},
    {"PÃES", "Pães", true},
    {"pão", "Pães", true},
    {"Doce", "Doces", true},
    {"limão", "Limões", true},
    {"pudim", "Pudins", true},
    {"Pastel", "Pastéis", true},
    {"Licor", "Licores", true},
    {"Peixe", "Peixes", true},
    {"Mousse", "Mousses", true},
    {"Receitas Tradicionais", "receita tradicional", true},
    {"  Bolos   de  Festa ", "Bolo de festa", true},
    {"Appetizers", "appetizer", true},
    {"Pastry", "Pastries", true},
    {"Sem Glúten", "Sem Glúten", true},
    {"Sem Glúten", "Sem Lactose", false},
    {"Doce", "Doce de Leite", false},
    {"Bolos", "Bolachas", false},
    {"Massa", "Massas Frescas", false},
};

TEST(CategoryKey, MatchesTheNotebooksCategoryWhateverItsFormAndNothingElse)
{
    for (const KeyCase &c : keyCases) {
        EXPECT_EQ(categoryKey(cp1252(c.imported)) == categoryKey(cp1252(c.notebook)), c.same)
            << c.imported << " / " << c.notebook << ": " << categoryKey(cp1252(c.imported)) << " / "
            << categoryKey(cp1252(c.notebook));
    }
}

// recipe name -> its categories, as the index holds them (UTF-8).
std::map<std::string, std::vector<std::string>> categoriesByRecipe(const fs::path &root)
{
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> *current = nullptr;
    const std::string index = testsupport::readBytes(root / "dados/rdg/index.rdg");
    std::size_t start = 0;
    while (start < index.size()) {
        std::size_t end = index.find("\r\n", start);
        if (end == std::string::npos) {
            end = index.size();
        }
        const std::string line = index.substr(start, end - start);
        start = end + 2;
        const store::index::Line read = store::index::readLine(line);
        if (read.kind == store::index::LineKind::Recipe) {
            current = &out[text::cp1252ToUtf8(read.value)];
        } else if (read.kind == store::index::LineKind::Category && current != nullptr) {
            current->push_back(text::cp1252ToUtf8(read.value));
        }
    }
    return out;
}

using Categories = std::vector<std::string>;

struct PolicyCase
{
    const char *name;
    CategoryPolicy policy;
    Categories bolo;     // "Bolo de milho de latinha"
    Categories empanada; // "Empanada de carne"
};

// The notebook has Bolos, Sobremesas and Pães. The cake's page gives "bolo" and "Sem Glúten"
// as its category, "Brasileira" as cuisine, "sobremesa" and "Festa Junina" as keywords; the
// empanada's gives only the cuisine "Argentina" and the keywords "PÃES" and "sem gluten".
const PolicyCase policyCases[] = {
    {"own", CategoryPolicy::Own, {"Bolos", "Sem Glúten"}, {"Sem Glúten"}},
    {"all",
     CategoryPolicy::All,
     {"Bolos", "Sem Glúten", "Brasileira", "Sobremesas", "Festa Junina"},
     {"Argentina", "Pães", "Sem Glúten"}},
    {"none", CategoryPolicy::None, {"Bolos"}, {"Importadas"}},
};

class ImportPolicy : public ::testing::TestWithParam<PolicyCase>
{
protected:
    void SetUp() override
    {
        std::string index;
        for (const char *category : {"Bolos", "Sobremesas", "Pães"}) {
            index += cp1252(std::string("[recName];Receita de ") + category + ";\r\n[catName];"
                            + category + ";\r\n[OBJ];[RICHTEXT];rt_" + std::to_string(index.size())
                            + ";0;10;pagewidth;textheight;\r\n");
        }
        testsupport::makeInstallation(dir.path(), index);
    }

    testsupport::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Import, ImportPolicy, ::testing::ValuesIn(policyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ImportPolicy, NewCategoriesComeInAsAskedAndEveryRecipeHasOne)
{
    const PolicyCase &c = GetParam();
    platform::InstallPaths paths(dir.path());
    ImportOptions options;
    options.categories.policy = c.policy;
    ImportRun run(paths, options);
    const RunResult result = run.run({dataPath("import/categorias/bolo-de-milho.html"),
                                      dataPath("import/categorias/empanada.html")});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.imported, 2);
    auto byRecipe = categoriesByRecipe(dir.path());
    EXPECT_EQ(byRecipe["Bolo de Milho de Latinha"], c.bolo);
    EXPECT_EQ(byRecipe["Empanada de Carne"], c.empanada);
    // Nothing of the notebook's own categories spelled another way.
    for (const auto &[recipe, categories] : byRecipe) {
        EXPECT_FALSE(categories.empty()) << recipe;
        for (const std::string &category : categories) {
            EXPECT_TRUE(category != "bolo" && category != "PÃES" && category != "sobremesa")
                << recipe << ": " << category;
        }
    }
}

// What the import offers as a choice, before anything is written: the new categories and
// the cuisines and keywords the notebook has, each ticked as the policy says; the recipe's
// own categories that the notebook has are no choice.
TEST(ImportOffers, ListTheChoicesWithTheirDefaultsAndWriteNothingWhenCancelled)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(
        dir.path(), cp1252("[recName];Pão de Queijo;\r\n[catName];Pães;\r\n[catName];Bolos;\r\n"
                           "[catName];Sobremesas;\r\n"
                           "[OBJ];[RICHTEXT];rt_paodequeijo1;0;10;pagewidth;textheight;\r\n"));
    const auto before = testsupport::fileTree(dir / "dados", testsupport::Folders::List);
    platform::InstallPaths paths(dir.path());
    ImportRun run(paths, ImportOptions{});
    std::vector<CategoryOffer> offered;
    run.setCategoriesOffered([&offered](std::vector<CategoryOffer> &offers) {
        offered = offers;
        return false;
    });
    const RunResult result = run.run({dataPath("import/categorias/bolo-de-milho.html"),
                                      dataPath("import/categorias/empanada.html")});
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testsupport::fileTree(dir / "dados", testsupport::Folders::List), before);

    struct Expected
    {
        const char *name;
        CategoryKind kind;
        bool isNew;
        bool keep;
        int recipes;
    };
    const std::vector<Expected> expected{
        {"Sem Glúten", CategoryKind::Own, true, true, 2},
        {"Brasileira", CategoryKind::Cuisine, true, false, 1},
        {"Argentina", CategoryKind::Cuisine, true, false, 1},
        {"Sobremesas", CategoryKind::Keyword, false, false, 1},
        {"Festa Junina", CategoryKind::Keyword, true, false, 1},
        {"Pães", CategoryKind::Keyword, false, false, 1},
    };
    ASSERT_EQ(offered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        EXPECT_EQ(offered[i].name, cp1252(e.name)) << i;
        EXPECT_EQ(offered[i].kind, e.kind) << e.name;
        EXPECT_EQ(offered[i].isNew, e.isNew) << e.name;
        EXPECT_EQ(offered[i].keep, e.keep) << e.name;
        EXPECT_EQ(offered[i].recipes, e.recipes) << e.name;
    }
}

} // namespace
