#include "writer/RecipeEditSession.h"

#include "support/NotebookBuilder.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "support/TestServices.h"
#include "text/Cp1252.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::cp1252;
using testsupport::writeBytes;
using writer::RecipeEditSession;
using State = writer::RecipeEditSession::State;
using SaveKind = writer::RecipeEditSession::SaveResult::Kind;

namespace {

std::vector<std::string> cps(std::initializer_list<const char *> utf8)
{
    std::vector<std::string> out;
    for (const char *s : utf8) {
        out.push_back(cp1252(s));
    }
    return out;
}

// Bolos and Doces share Bolo de Fubá; Sopas has one recipe of its own.
std::string threeRecipes()
{
    testsupport::NotebookBuilder index;
    index.recipe("Caldo Verde").category("Sopas").picture("caldo.jpg", 2, 10).document("caldo");
    index.recipe(cp1252("Bolo de Fubá"))
        .category("Bolos")
        .category("Doces")
        .picture("bolo.jpg", 2, 10, "120;90")
        .document("bolo");
    index.recipe("Arroz Doce")
        .category("Aves")
        .category("Doces")
        .picture("semilustracao.jpg")
        .document("arroz");
    return index.text();
}

// A session over a notebook on disk, without any window.
struct Session
{
    explicit Session(const std::string &index)
    {
        testsupport::makeInstallation(dir.path(), index);
        EXPECT_TRUE(recipes.load().ok());
        session.readNotebook();
    }
    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }
    RecipeEditSession::SaveResult save(const char *name,
                                       const RecipeEditSession::PictureShown &picture = {})
    {
        QTextDocument text(QStringLiteral("Misture tudo."));
        return session.save(QString::fromUtf8(name), text, picture);
    }
    void type(const char *category)
    {
        QString left;
        session.giveTypedCategory(QString::fromUtf8(category), &left);
    }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    store::TReceitas recipes{dir.path(), ts.messages};
    RecipeEditSession session{ts.services(), recipes};
};

// Another program's change to the same notebook.
void otherProgramDeletes(Session &s, const std::string &name)
{
    store::TReceitas theirs{s.dir.path(), s.ts.messages};
    ASSERT_TRUE(theirs.load());
    notebook::RecipeSave save{s.ts.services(), theirs};
    ASSERT_EQ(save.remove({name, {}}, notebook::RecipeSave::Confirm::Yes).result,
              notebook::DeleteOutcome::Result::Deleted);
}

TEST(RecipeEditSession, BrowsesByCaptionWithCategoriesMatchedWhateverTheirLetterCase)
{
    Session s(threeRecipes());
    EXPECT_EQ(s.session.state(), State::Browsing);
    EXPECT_EQ(s.session.categoryCaptions(),
              cps({"@Todas as Vedudozo", "Aves", "Bolos", "Doces", "Sopas"}));
    EXPECT_EQ(s.session.selectedCategory(), "@Todas as Vedudozo");
    EXPECT_EQ(s.session.selectedRecipe(), "Arroz Doce");
    EXPECT_EQ(s.session.status(0), QStringLiteral("Caderno com 3 receitas."));

    const struct
    {
        const char *asked, *selected, *firstRecipe;
    } cases[] = {
        {"Doces", "Doces", "Arroz Doce"},
        {"sopas", "Sopas", "Caldo Verde"},
        {"BOLOS", "Bolos", "Bolo de Fubá"},
        {"Nenhuma", "@Todas as Vedudozo", "Arroz Doce"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        s.session.selectCategory(cp1252(c.asked));
        EXPECT_EQ(s.session.selectedCategory(), cp1252(c.selected));
        EXPECT_EQ(s.session.selectedRecipe(), cp1252(c.firstRecipe));
        EXPECT_EQ(std::string(s.session.record().getName()), cp1252(c.firstRecipe));
    }

    s.session.selectCategory("Doces");
    s.session.selectRecipe(cp1252("Bolo de Fubá"));
    EXPECT_EQ(s.session.categories().recipeCategories(), cps({"Bolos", "Doces"}));
    EXPECT_FALSE(s.session.naturalSize()); // "120;90"
    EXPECT_EQ(s.session.picturePath().toStdString(), (s.dir / "dados/rdg/img/bolo.jpg").string());
    s.session.selectRecipe("Caldo Verde"); // not of Doces: its first recipe instead
    EXPECT_EQ(s.session.selectedRecipe(), "Arroz Doce");
    EXPECT_TRUE(s.session.naturalSize());
    EXPECT_TRUE(s.ts.dialogs.messages().isEmpty());
}

TEST(RecipeEditSession, InsertSavesAndShowsTheRecipeInTheCategoryAsTheNotebookSpellsIt)
{
    Session s(threeRecipes());
    s.session.startInsert();
    EXPECT_EQ(s.session.state(), State::Inserting);
    EXPECT_FALSE(s.session.editAndDeleteEnabled());
    EXPECT_EQ(s.session.picturePath(), s.session.placeholderPath());
    EXPECT_TRUE(s.session.categories().recipeCategories().empty());
    // While writing, the lists do not move.
    s.session.selectCategory("Sopas");
    EXPECT_EQ(s.session.selectedCategory(), "@Todas as Vedudozo");

    s.type("doces"); // "@Todas as Vedudozo" is selected, the notebook has "Doces"
    EXPECT_EQ(s.session.status(1), QString::fromUtf8("doces acrescentada à receita"));
    const auto saved = s.save("pudim de leite");
    ASSERT_EQ(saved.kind, SaveKind::Saved) << s.ts.dialogs.lastMessage().toStdString();
    EXPECT_EQ(saved.name, "Pudim de Leite");
    EXPECT_EQ(s.session.state(), State::Browsing);
    EXPECT_EQ(s.session.selectedCategory(), "Doces");
    EXPECT_EQ(s.session.selectedRecipe(), "Pudim de Leite");
    EXPECT_EQ(std::string(s.session.record().getName()), "Pudim de Leite");
    EXPECT_EQ(s.session.status(0), QStringLiteral("Caderno com 4 receitas."));
    EXPECT_EQ(s.session.status(1), QStringLiteral("Receita inserida"));
    EXPECT_NE(s.index().find("[recName];Pudim de Leite;\r\n[catName];doces;\r\n"),
              std::string::npos);
    EXPECT_EQ(readBytes(s.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    // The next recipe starts with the remembered categories; a taken name is refused and
    // the session stays inserting with its draft.
    s.session.startInsert();
    EXPECT_EQ(s.session.categories().recipeCategories(), cps({"doces"}));
    const std::string before = s.index();
    EXPECT_EQ(s.save("PUDIM DE LEITE").kind, SaveKind::Refused);
    EXPECT_TRUE(s.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("[Uma receita com este nome já existe no caderno]")));
    EXPECT_EQ(s.session.state(), State::Inserting);
    EXPECT_EQ(s.index(), before);
    s.session.setRemembersCategories(false);
    s.session.cancel();
    s.session.startInsert();
    EXPECT_TRUE(s.session.categories().recipeCategories().empty());
}

TEST(RecipeEditSession, EditCancelAndAnEmptyNotebook)
{
    Session s(threeRecipes());
    s.session.selectCategory("Doces");
    s.session.selectRecipe(cp1252("Bolo de Fubá"));
    ASSERT_TRUE(s.session.startEdit());
    EXPECT_EQ(s.session.state(), State::Editing);
    EXPECT_EQ(s.session.status(1), QString::fromUtf8("Editando [Bolo de Fubá]"));
    EXPECT_EQ(s.session.initialPicturePath(), s.session.picturePath());
    s.session.setName("Outro Nome");
    ASSERT_TRUE(s.session.takeCategory(0));
    s.session.cancel();
    EXPECT_EQ(s.session.state(), State::Browsing);
    EXPECT_EQ(s.session.selectedCategory(), "Doces");
    EXPECT_EQ(std::string(s.session.record().getName()), "Arroz Doce");
    EXPECT_FALSE(s.session.takeCategory(0)) << "only while writing";

    Session empty("");
    EXPECT_EQ(empty.session.categoryCaptions(), cps({"@Todas as Vedudozo"}));
    EXPECT_TRUE(empty.session.recipeCaptions().empty());
    EXPECT_FALSE(empty.session.startEdit());
    EXPECT_EQ(empty.ts.dialogs.lastMessage(), QStringLiteral("Não existem receitas no caderno"));
    EXPECT_EQ(empty.session.state(), State::Browsing);
    EXPECT_FALSE(empty.session.editAndDeleteEnabled());
    empty.session.startInsert();
    empty.session.cancel();
    EXPECT_TRUE(empty.session.editAndDeleteEnabled());
}

TEST(RecipeEditSession, LeavingWhileWritingAsksAndOnlyYesDropsTheWork)
{
    Session s(threeRecipes());
    EXPECT_TRUE(s.session.leaveWriting()) << "browsing: nothing to ask";
    EXPECT_TRUE(s.ts.dialogs.prompts().empty());
    const struct
    {
        bool edit;
        platform::Dialogs::Answer answer;
        const char *asked;
    } cases[] = {
        {false, platform::Dialogs::Answer::No, "inserindo"},
        {true, platform::Dialogs::Answer::No, "editando"},
        {true, platform::Dialogs::Answer::Yes, "editando"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        s.ts.dialogs.clear();
        if (s.session.state() == State::Browsing) {
            c.edit ? (void)s.session.startEdit() : s.session.startInsert();
        }
        s.session.setName("Rascunho");
        s.ts.dialogs.answerNext(c.answer);
        const bool yes = c.answer == platform::Dialogs::Answer::Yes;
        EXPECT_EQ(s.session.leaveWriting(), yes);
        ASSERT_EQ(s.ts.dialogs.prompts().size(), 1u);
        EXPECT_EQ(s.ts.dialogs.prompts()[0].caption,
                  QStringLiteral("Panelume :: Confirmar Cancelamento de atividade"));
        EXPECT_EQ(s.ts.dialogs.prompts()[0].text,
                  QStringLiteral("Você está (%1) uma receita. Deeja cancelar seu trabalho para "
                                 "visualizar outra receita?")
                      .arg(QLatin1String(c.asked)));
        EXPECT_EQ(s.session.writing(), !yes);
        EXPECT_EQ(std::string(s.session.record().getName()), yes ? "Arroz Doce" : "Rascunho");
        if (!yes) {
            s.session.cancel();
        }
    }
}

TEST(RecipeEditSession, ASaveMadeStaleByAnotherProgramWritesNothingAndKeepsTheDraft)
{
    Session s(threeRecipes());
    s.session.selectRecipe("Caldo Verde");
    ASSERT_TRUE(s.session.startEdit());
    s.session.setName("Caldo Verde");
    otherProgramDeletes(s, "Caldo Verde");
    const std::string theirs = s.index();

    const auto stale = s.save("Caldo Verde");
    EXPECT_EQ(stale.kind, SaveKind::Stale);
    EXPECT_TRUE(s.ts.dialogs.lastMessage().contains(
        QStringLiteral("foi alterada ou excluída por outro programa")));
    EXPECT_EQ(s.index(), theirs) << "their delete is not undone";
    EXPECT_EQ(s.session.state(), State::Inserting);
    EXPECT_EQ(s.session.categories().recipeCategories(), cps({"Sopas"}));
    EXPECT_EQ(s.session.status(0), QStringLiteral("Caderno com 2 receitas."));

    // Saved again, the draft becomes a recipe of its own; the picture it showed is gone
    // with their delete (the fixture has no caldo.jpg), and the user is told.
    ASSERT_EQ(s.save("Caldo Verde").kind, SaveKind::Saved);
    EXPECT_TRUE(s.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("Erro ao adicionar o arquivo de ilustração desta receita.")));
    EXPECT_EQ(s.session.status(1), QStringLiteral("Receita inserida"));
    EXPECT_EQ(s.session.selectedCategory(), "Sopas");
    EXPECT_EQ(s.recipes.getCount(), 3u);
}

TEST(RecipeEditSession, RefreshKeepsTheSelectionAndTheDraft)
{
    Session s(threeRecipes());
    EXPECT_FALSE(s.session.refresh()) << "nothing changed";
    s.session.selectCategory("Doces");
    s.session.selectRecipe(cp1252("Bolo de Fubá"));
    otherProgramDeletes(s, "Arroz Doce");
    ASSERT_TRUE(s.session.refresh());
    EXPECT_EQ(s.session.selectedCategory(), "Doces");
    EXPECT_EQ(s.session.selectedRecipe(), cp1252("Bolo de Fubá"));
    EXPECT_EQ(s.session.categoryCaptions(), cps({"@Todas as Vedudozo", "Bolos", "Doces", "Sopas"}));
    EXPECT_EQ(s.session.status(0), QStringLiteral("Caderno com 2 receitas."));

    s.session.startInsert();
    s.session.setName("Quindim");
    s.type("Doces");
    otherProgramDeletes(s, cp1252("Bolo de Fubá"));
    ASSERT_TRUE(s.session.refresh());
    EXPECT_EQ(s.session.state(), State::Inserting);
    EXPECT_EQ(std::string(s.session.record().getName()), "Quindim");
    EXPECT_EQ(s.session.categories().recipeCategories(), cps({"Doces"}));
    // The selected category lost its last recipe: the first entry is selected.
    EXPECT_EQ(s.session.selectedCategory(), "@Todas as Vedudozo");
    EXPECT_EQ(s.session.selectedRecipe(), "Caldo Verde");
}

TEST(RecipeEditSession, DeleteKeepsTheCategoryWhileItHasRecipesAndEmptiesTheLastOne)
{
    Session s(threeRecipes());
    s.session.selectCategory("Doces");
    s.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    EXPECT_FALSE(s.session.remove());
    EXPECT_EQ(s.recipes.getCount(), 3u);
    ASSERT_EQ(s.ts.dialogs.prompts().size(), 1u);
    EXPECT_EQ(s.ts.dialogs.prompts()[0].text,
              QStringLiteral("Deseja excluir a receita [Arroz Doce] ?"));

    s.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    ASSERT_TRUE(s.session.remove());
    EXPECT_EQ(s.session.selectedCategory(), "Doces");
    EXPECT_EQ(s.session.selectedRecipe(), cp1252("Bolo de Fubá"));
    EXPECT_EQ(s.session.status(1), QStringLiteral("Receita Excluida."));
    s.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    ASSERT_TRUE(s.session.remove());
    EXPECT_EQ(s.session.selectedCategory(), "@Todas as Vedudozo");
    EXPECT_EQ(s.session.selectedRecipe(), "Caldo Verde");

    s.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    ASSERT_TRUE(s.session.remove());
    EXPECT_EQ(s.session.status(0), QString::fromUtf8("O Caderno está vazio!! Sem receita alguma!"));
    EXPECT_TRUE(s.session.categoryCaptions().empty());
    EXPECT_TRUE(s.session.recipeCaptions().empty());
    EXPECT_TRUE(s.session.categories().availableCategories().empty());
    EXPECT_EQ(s.index(), "");
    EXPECT_FALSE(s.session.remove());
    EXPECT_EQ(s.ts.dialogs.lastMessage(), QStringLiteral("Não existem receitas no caderno"));
    EXPECT_FALSE(s.session.editAndDeleteEnabled());
    EXPECT_TRUE(s.ts.dialogs.allAnswersUsed());
}

struct TypedCategoryCase
{
    const char *name;
    const char *typed;
    bool given;
    std::vector<std::string> recipe; // the recipe's categories afterwards
    const char *left;                // what the edit keeps
};

const TypedCategoryCase typedCategoryCases[] = {
    {"nominal_new", "  Massas ", true, {"Massas"}, ""},
    {"nominal_other_case_takes_the_entry_out", "BOLOS", true, {"BOLOS"}, ""},
    {"robust_reserved_entry", "@Todas as Vedudozo", false, {}, "@Todas as Vedudozo"},
    {"robust_empty", "   ", false, {}, ""},
    {"robust_starts_with_digit", "5 minutos", false, {}, "5 minutos"},
    {"robust_semicolon", "Doces;Bolos", false, {}, "Doces;Bolos"},
    {"robust_not_windows_1252", "Doces 🍰", false, {}, "Doces 🍰"},
};

class TypedCategory : public ::testing::TestWithParam<TypedCategoryCase>
{
};
INSTANTIATE_TEST_SUITE_P(RecipeEditSession, TypedCategory, ::testing::ValuesIn(typedCategoryCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(TypedCategory, IsValidatedAndTakesItsNotebookEntryOut)
{
    Session s(threeRecipes());
    s.session.startInsert();
    QString left = QStringLiteral("sentinel");
    EXPECT_EQ(s.session.giveTypedCategory(QString::fromUtf8(GetParam().typed), &left),
              GetParam().given);
    EXPECT_EQ(left, QString::fromUtf8(GetParam().left));
    EXPECT_EQ(s.session.categories().recipeCategories(), GetParam().recipe);
    const auto &available = s.session.categories().availableCategories();
    EXPECT_EQ(std::count(available.begin(), available.end(), "Bolos"),
              std::string(GetParam().name).find("other_case") != std::string::npos ? 0 : 1);
    EXPECT_EQ(s.ts.dialogs.messages().size(), GetParam().given ? 0 : 1);
}

} // namespace
