#include "notebook/RecipeSave.h"

#include "notebook/RecipeCategories.h"
#include "platform/StoreMessages.h"
#include "richtext/Jpeg.h"
#include "richtext/RtfReader.h"
#include "support/FileTree.h"
#include "support/NamedCase.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using notebook::DeleteOutcome;
using notebook::RecipeDraft;
using notebook::RecipeSave;
using notebook::SaveOutcome;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

using testsupport::cp1252;

using testsupport::PrintTo;

// A recipe named as pnlm names it: by its name alone.
notebook::RecipeIdentity byName(std::string_view cp1252Name)
{
    return {std::string(cp1252Name), {}};
}

using testsupport::fileTree;

using testsupport::writePicture;

const std::string threeRecipes =
    cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
           "[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
           "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
           "[recName];Pão de Queijo;\r\n[catName];Pães;\r\n"
           "[OBJ];[IMAGE];semilustracao.jpg;0;0;real;real;\r\n"
           "[OBJ];[RICHTEXT];paodequeijo;0;100;pagewidth;textheight;\r\n"
           "[recName];Caldo Verde;\r\n[catName];Sopas;\r\n"
           "[OBJ];[IMAGE];caldo.jpg;2;10;90;120;\r\n"
           "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n");

// A notebook on disk with the writer's collection and save over it.
struct Notebook
{
    explicit Notebook(const std::string &index)
    {
        testsupport::makeInstallation(dir.path(), index);
        writePicture(img / "semilustracao.jpg", 120, 80);
        writePicture(img / "bolo.jpg", 300, 200);
        writePicture(img / "caldo.jpg", 200, 300);
        writeBytes(rtf / "bolo.rtf", "{\\rtf1 bolo}");
        writeBytes(rtf / cp1252("paodequeijo.rtf"), "{\\rtf1 pao}");
        writeBytes(rtf / "caldo.rtf", "{\\rtf1 caldo}");
        EXPECT_TRUE(recipes.load().ok());
    }

    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }

    // A new recipe as an insert starts: placeholder picture at natural size.
    RecipeDraft insert(std::string_view utf8Name, std::vector<std::string> categories) const
    {
        RecipeDraft d;
        d.name = cp1252(utf8Name);
        d.categories = std::move(categories);
        d.picture = d.initialPicture = save.placeholderPath();
        d.pictureWidth = 120;
        d.pictureHeight = 80;
        d.pictureControlHeight = 80;
        return d;
    }

    SaveOutcome run(const RecipeDraft &draft, const QString &body = QStringLiteral("Misture tudo."))
    {
        QTextDocument document;
        document.setPlainText(body);
        return save.save(draft, document);
    }

    testsupport::TempDir dir;
    fs::path img = dir / "dados/rdg/img";
    fs::path rtf = dir / "dados/rdg/rtf";
    testsupport::TestServices ts{dir.path()};
    store::TReceitas recipes{dir.path(), ts.messages};
    RecipeSave save{ts.services(), recipes};
};

TEST(RecipeSave, InsertTitlesTheNameSortsCategoriesAndWritesEveryFileInOrder)
{
    Notebook nb("");
    notebook::RecipeCategories categories(nb.ts.dialogs);
    ASSERT_EQ(categories.giveTyped("Doces"), notebook::RecipeCategories::Typed::Given);
    ASSERT_EQ(categories.giveTyped("Bolos"), notebook::RecipeCategories::Typed::Given);

    const SaveOutcome outcome = nb.run(nb.insert("  bolo de fubá ", categories.recipeCategories()),
                                       QStringLiteral("Farinha de milho"));
    ASSERT_EQ(outcome.result, SaveOutcome::Result::Saved);
    EXPECT_EQ(outcome.name, cp1252("Bolo de Fubá"));
    EXPECT_EQ(outcome.status, QStringLiteral("Receita inserida"));
    EXPECT_EQ(outcome.recipeCount, 1);
    EXPECT_EQ(nb.index(),
              cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
                     "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefuba1;0;90;pagewidth;textheight;\r\n"));
    EXPECT_EQ(richtext::rtfToPlainText(readBytes(nb.rtf / "rt_bolodefuba1.rtf")),
              QStringLiteral("Farinha de milho"));
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
    EXPECT_TRUE(nb.ts.dialogs.messages().isEmpty());
    EXPECT_EQ(nb.recipes.getCount(), 1u); // reloaded

    // The same key again: the next free number, and both names live side by side.
    ASSERT_EQ(nb.run(nb.insert("Bolo de Fuba", {"Bolos"})).result, SaveOutcome::Result::Saved);
    EXPECT_TRUE(fs::exists(nb.rtf / "rt_bolodefuba2.rtf"));
    EXPECT_NE(nb.index().find("[recName];Bolo de Fuba;\r\n"), std::string::npos);
    EXPECT_NE(nb.index().find("rt_bolodefuba2;"), std::string::npos);
}

TEST(RecipeSave, EditingMovesTheRecipeToTheEndAndKeepsItsPicture)
{
    Notebook nb(threeRecipes);
    const std::optional<notebook::RecipeIdentity> shown =
        nb.save.identityOf(cp1252("Bolo de Fubá"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->documentName, "bolo");
    RecipeDraft d;
    d.mode = RecipeDraft::Mode::Editing;
    d.edited = *shown;
    d.name = cp1252("Bolo de Fubá");
    d.categories = {"Bolos", "Doces"};
    d.picture = d.initialPicture = nb.img / "bolo.jpg";
    d.naturalSize = false;
    d.pictureWidth = 300;
    d.pictureHeight = 200;
    d.pictureControlHeight = 90;
    const auto before = fileTree(nb.img);

    const SaveOutcome outcome = nb.run(d);
    ASSERT_EQ(outcome.result, SaveOutcome::Result::Saved);
    EXPECT_EQ(outcome.status, QStringLiteral("Receita atualizada"));
    EXPECT_EQ(fileTree(nb.img), before);          // nothing copied
    EXPECT_TRUE(fs::exists(nb.rtf / "bolo.rtf")); // the old document stays
    const std::string index = nb.index();
    EXPECT_EQ(index.substr(index.find(cp1252("[recName];Bolo de Fubá;"))),
              cp1252("[recName];Bolo de Fubá;\r\n[catName];Bolos;\r\n[catName];Doces;\r\n"
                     "[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefuba1;0;100;pagewidth;textheight;\r\n"));
    EXPECT_EQ(nb.recipes.indexOfName(cp1252("Pão de Queijo")), 0);
    EXPECT_EQ(nb.recipes.indexOfName(cp1252("Bolo de Fubá")), 2);
}

TEST(RecipeSave, ANewPictureIsCopiedUnderTheNextFreeNumberWithItsOwnExtension)
{
    Notebook nb("");
    writePicture(nb.img / "img_bolodefuba1.jpg", 10, 10);
    testsupport::TempDir elsewhere;
    writePicture(elsewhere / "foto.jpg", 300, 200);
    writeBytes(elsewhere / "desenho.bmp", readBytes(elsewhere / "foto.jpg"));
    RecipeDraft d = nb.insert("bolo de fubá", {"Bolos"});
    d.picture = elsewhere / "foto.jpg";
    d.naturalSize = false;
    d.pictureWidth = 300;
    d.pictureHeight = 200;
    d.pictureControlHeight = 90;
    ASSERT_EQ(nb.run(d).result, SaveOutcome::Result::Saved);
    EXPECT_EQ(readBytes(nb.img / "img_bolodefuba2.jpg"), readBytes(elsewhere / "foto.jpg"));
    EXPECT_NE(nb.index().find("[OBJ];[IMAGE];img_bolodefuba2.jpg;2;10;120;90;\r\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(elsewhere / "foto.jpg")); // copied, not moved

    d = nb.insert("Pudim", {"Doces"});
    d.picture = elsewhere / "desenho.bmp";
    ASSERT_EQ(nb.run(d).result, SaveOutcome::Result::Saved);
    EXPECT_TRUE(fs::exists(nb.img / "img_pudim1.bmp"));

    // A picture gone before the save: the message, and the recipe saved with the placeholder.
    d = nb.insert("Quindim", {"Doces"});
    d.picture = elsewhere / "sumiu.jpg";
    ASSERT_EQ(nb.run(d).result, SaveOutcome::Result::Saved);
    EXPECT_TRUE(nb.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("Erro ao adicionar o arquivo de ilustração desta receita.")));
    EXPECT_NE(nb.index().find("[recName];Quindim;\r\n[catName];Doces;\r\n"
                              "[OBJ];[IMAGE];semilustracao.jpg;"),
              std::string::npos);
}

TEST(RecipeSave, AUsersOwnPictureNamedLikeThePlaceholderGetsANameOfItsOwn)
{
    Notebook nb("");
    testsupport::TempDir elsewhere;
    writePicture(elsewhere / "semilustracao.jpg", 40, 30);
    RecipeDraft d = nb.insert("Pudim", {"Doces"});
    d.picture = elsewhere / "semilustracao.jpg";
    ASSERT_EQ(nb.run(d).result, SaveOutcome::Result::Saved);
    EXPECT_EQ(readBytes(nb.img / "img_pudim1.jpg"), readBytes(elsewhere / "semilustracao.jpg"));
    EXPECT_NE(nb.index().find("[OBJ];[IMAGE];img_pudim1.jpg;"), std::string::npos);
    EXPECT_NE(readBytes(nb.img / "semilustracao.jpg"), readBytes(elsewhere / "semilustracao.jpg"));
}

// What another program does to the notebook between the window showing a recipe and the
// user acting on it.
TEST(RecipeSave, ActsOnTheRecipeShownAfterAnotherProgramsChangeOrRefuses)
{
    const std::string index = cp1252("[recName];Açorda Alentejana;\r\n[catName];Sopas;\r\n"
                                     "[OBJ];[IMAGE];semilustracao.jpg;0;0;real;real;\r\n"
                                     "[OBJ];[RICHTEXT];acorda;0;100;pagewidth;textheight;\r\n"
                                     "[recName];Arroz Doce;\r\n[catName];Doces;\r\n"
                                     "[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
                                     "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
                                     "[recName];Bacalhau à Gomes de Sá;\r\n[catName];Peixes;\r\n"
                                     "[OBJ];[IMAGE];caldo.jpg;2;10;90;120;\r\n"
                                     "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n");
    const std::string arroz = "Arroz Doce";
    const std::string bacalhau = cp1252("Bacalhau à Gomes de Sá");
    // Another program, with a collection and a save of its own.
    auto otherDeletes = [](Notebook &nb, const std::string &name) {
        store::TReceitas theirs{nb.dir.path(), nb.ts.messages};
        ASSERT_TRUE(theirs.load());
        RecipeSave other{nb.ts.services(), theirs};
        ASSERT_EQ(other.remove(byName(name), RecipeSave::Confirm::Yes).result,
                  DeleteOutcome::Result::Deleted);
    };
    auto edit = [](Notebook &nb, const notebook::RecipeIdentity &shown) {
        RecipeDraft d = nb.insert(text::cp1252ToUtf8(shown.name), {"Doces"});
        d.mode = RecipeDraft::Mode::Editing;
        d.edited = shown;
        d.picture = d.initialPicture = nb.img / "bolo.jpg";
        return nb.run(d);
    };

    { // Delete: the recipe shown goes, with its own files, and nothing else.
        Notebook nb(index);
        writeBytes(nb.rtf / "acorda.rtf", "{\\rtf1 acorda}");
        const auto shown = *nb.save.identityOf(arroz);
        otherDeletes(nb, cp1252("Açorda Alentejana"));
        nb.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
        ASSERT_EQ(nb.save.remove(shown).result, DeleteOutcome::Result::Deleted);
        EXPECT_FALSE(nb.recipes.existsName(arroz));
        EXPECT_TRUE(nb.recipes.existsName(bacalhau));
        EXPECT_FALSE(fs::exists(nb.rtf / "bolo.rtf"));
        EXPECT_FALSE(fs::exists(nb.img / "bolo.jpg"));
        EXPECT_TRUE(fs::exists(nb.rtf / "caldo.rtf"));
        EXPECT_TRUE(fs::exists(nb.img / "caldo.jpg"));
    }
    { // Edit saved unchanged: the recipe shown moves to the end, once; Bacalhau stays.
        Notebook nb(index);
        writeBytes(nb.rtf / "acorda.rtf", "{\\rtf1 acorda}");
        const auto shown = *nb.save.identityOf(arroz);
        otherDeletes(nb, cp1252("Açorda Alentejana"));
        ASSERT_EQ(edit(nb, shown).result, SaveOutcome::Result::Saved);
        EXPECT_EQ(nb.recipes.getCount(), 2u);
        EXPECT_EQ(nb.recipes.indexOfName(bacalhau), 0);
        EXPECT_EQ(nb.recipes.indexOfName(arroz), 1);
    }
    { // Changed or gone meanwhile: said, and nothing touched.
        Notebook nb(index);
        const auto shown = *nb.save.identityOf(arroz);
        ASSERT_EQ(edit(nb, shown).result, SaveOutcome::Result::Saved); // "another program"
        const auto before = fileTree(nb.dir.path());
        nb.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
        EXPECT_EQ(nb.save.remove(shown).result, DeleteOutcome::Result::NotFound);
        EXPECT_TRUE(nb.ts.dialogs.lastMessage().contains(
            QStringLiteral("foi alterada ou excluída por outro programa")));
        EXPECT_EQ(edit(nb, shown).result, SaveOutcome::Result::Changed);
        EXPECT_EQ(nb.ts.dialogs.messages().size(), 2);
        EXPECT_TRUE(nb.ts.dialogs.lastMessage().contains(
            QStringLiteral("foi alterada ou excluída por outro programa")));
        EXPECT_EQ(fileTree(nb.dir.path()), before);
        otherDeletes(nb, arroz);
        EXPECT_EQ(edit(nb, *nb.save.identityOf(bacalhau)).result, SaveOutcome::Result::Saved);
    }
}

struct RefusalCase
{
    const char *name;
    const char *recipeName; // UTF-8
    std::vector<std::string> categories;
    const char *message; // how the message starts
};

const RefusalCase refusalCases[] = {
    {"nominal_empty_name", "   ", {"Bolos"}, "[Nome da receita não preenchido]"},
    {"nominal_duplicate_other_case",
     "BOLO DE FUBÁ",
     {"Bolos"},
     "[Uma receita com este nome já existe no caderno]"},
    {"nominal_no_category", "Pudim", {}, "[A Receita não pertence à nenhuma categoria]"},
    {"robust_semicolon_in_name", "Bolo;de fubá", {"Bolos"}, "[O nome da receita contém \";\""},
    {"robust_line_break_in_name", "Bolo\nde fubá", {"Bolos"}, "[O nome da receita contém \";\""},
    {"robust_semicolon_in_category", "Pudim", {"Doces;Bolos"}, "[A categoria \"Doces;Bolos\""},
    {"robust_tab_in_name", "Bolo\tde fubá", {"Bolos"}, "[O nome da receita contém \";\""},
    {"robust_escape_in_name", "Bolo \x1B[31mde fubá", {"Bolos"}, "[O nome da receita contém"},
    {"robust_no_break_spaces_only", "\u00A0 \u00A0", {"Bolos"}, "[Nome da receita não preenchido]"},
    {"robust_delete_char_in_category", "Pudim", {"Doces\x7F"}, "[A categoria \"Doces"},
};

class RecipeSaveRefusal : public ::testing::TestWithParam<RefusalCase>
{
};
INSTANTIATE_TEST_SUITE_P(RecipeSave, RecipeSaveRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(RecipeSaveRefusal, ShowsWhyAndWritesNothing)
{
    Notebook nb(threeRecipes);
    const auto before = fileTree(nb.dir.path());
    const SaveOutcome outcome = nb.run(nb.insert(GetParam().recipeName, GetParam().categories));
    EXPECT_EQ(outcome.result, SaveOutcome::Result::Refused);
    EXPECT_EQ(fileTree(nb.dir.path()), before);
    ASSERT_EQ(nb.ts.dialogs.messages().size(), 1);
    EXPECT_TRUE(nb.ts.dialogs.lastMessage().startsWith(QString::fromUtf8(GetParam().message)))
        << nb.ts.dialogs.lastMessage().toStdString();
}

TEST(RecipeSave, AnEditMayKeepItsOwnNameButNotTakeAnothers)
{
    Notebook nb(threeRecipes);
    RecipeDraft d = nb.insert("bolo de fubá", {"Bolos"});
    d.mode = RecipeDraft::Mode::Editing;
    d.edited = *nb.save.identityOf("Caldo Verde"); // renamed to an existing name
    EXPECT_EQ(nb.run(d).result, SaveOutcome::Result::Refused);
    EXPECT_TRUE(nb.ts.dialogs.lastMessage().startsWith(
        QStringLiteral("[Uma receita com este nome já existe no caderno]")));
    d.name = cp1252("caldo verde");
    EXPECT_EQ(nb.run(d).result, SaveOutcome::Result::Saved);
}

TEST(RecipeSave, AFailedSaveLeavesTheNotebookAsItWas)
{
    Notebook nb(threeRecipes);
    testsupport::TempDir elsewhere;
    writePicture(elsewhere / "foto.jpg", 30, 20);
    const auto before = fileTree(nb.dir.path());
    for (const char *failing : {"img_pudim", "index.rdg", ".rtf", "escritor_msg.var"}) {
        nb.save.setCommitCheckForTesting([failing](const fs::path &target) {
            return target.string().find(failing) == std::string::npos;
        });
        RecipeDraft d = nb.insert("Pudim", {"Doces"});
        d.picture = elsewhere / "foto.jpg";
        const SaveOutcome outcome = nb.run(d);
        if (std::string_view(failing) == "escritor_msg.var") {
            // The recipe is saved; only the viewer's notice failed, and the user is told.
            EXPECT_EQ(outcome.result, SaveOutcome::Result::Saved);
            EXPECT_TRUE(nb.ts.dialogs.lastMessage().startsWith(
                QStringLiteral("As receitas foram gravadas")));
        } else {
            EXPECT_EQ(outcome.result, SaveOutcome::Result::Failed) << failing;
            EXPECT_EQ(fileTree(nb.dir.path()), before) << failing;
            EXPECT_TRUE(nb.ts.dialogs.lastMessage().contains(QStringLiteral("Não foi possível")))
                << failing;
        }
    }
}

TEST(RecipeSave, KeysAreFileNamesTheDiskAccepts)
{
    EXPECT_EQ(notebook::fileKey(cp1252("Pão de Queijo")), "paodequeijo");
    EXPECT_EQ(notebook::fileKey(cp1252("Bolo 1/2 Xícara\tDoce")), "bolo1_2xicara_doce");
    EXPECT_EQ(notebook::fileKey(std::string(10000, 'a')).size(), 60u);

    // A name of ten thousand letters is saved whole in the index under a short file name.
    Notebook nb("");
    const std::string longName(10000, 'a');
    ASSERT_EQ(nb.run(nb.insert(longName, {"Bolos"})).result, SaveOutcome::Result::Saved);
    EXPECT_TRUE(fs::exists(nb.rtf / ("rt_" + std::string(60, 'a') + "1.rtf")));
    EXPECT_TRUE(nb.recipes.existsName("A" + std::string(9999, 'a')));
}

TEST(RecipeSave, DeleteAsksThenRemovesBlockFilesAndTellsTheViewer)
{
    Notebook nb(threeRecipes);
    const auto before = fileTree(nb.dir.path());
    nb.ts.dialogs.answerNext(platform::Dialogs::Answer::No);
    EXPECT_EQ(nb.save.remove(byName(cp1252("Bolo de Fubá"))).result,
              DeleteOutcome::Result::Cancelled);
    EXPECT_EQ(fileTree(nb.dir.path()), before);
    ASSERT_EQ(nb.ts.dialogs.prompts().size(), 1u);
    EXPECT_EQ(nb.ts.dialogs.prompts()[0].text,
              QStringLiteral("Deseja excluir a receita [Bolo de Fubá] ?"));

    nb.ts.dialogs.answerNext(platform::Dialogs::Answer::Yes);
    const DeleteOutcome gone = nb.save.remove(byName(cp1252("Bolo de Fubá")));
    EXPECT_EQ(gone.result, DeleteOutcome::Result::Deleted);
    EXPECT_EQ(gone.recipeCount, 2);
    EXPECT_FALSE(fs::exists(nb.img / "bolo.jpg"));
    EXPECT_FALSE(fs::exists(nb.rtf / "bolo.rtf"));
    EXPECT_EQ(nb.index().find("Bolo"), std::string::npos);
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");

    // The placeholder stays whoever named it; the last recipe leaves an empty index.
    EXPECT_EQ(nb.save.remove(byName(cp1252("Pão de Queijo")), RecipeSave::Confirm::Yes).result,
              DeleteOutcome::Result::Deleted);
    EXPECT_TRUE(fs::exists(nb.img / "semilustracao.jpg"));
    const DeleteOutcome last = nb.save.remove(byName("Caldo Verde"), RecipeSave::Confirm::Yes);
    EXPECT_EQ(last.recipeCount, 0);
    EXPECT_EQ(nb.index(), "");
    EXPECT_EQ(fileTree(nb.rtf).size(), 0u);
    EXPECT_EQ(fileTree(nb.img).size(), 1u);

    // An empty notebook has nothing to delete.
    EXPECT_EQ(nb.save.remove(byName("Caldo Verde"), RecipeSave::Confirm::Yes).result,
              DeleteOutcome::Result::NotFound);
    EXPECT_EQ(nb.ts.dialogs.lastMessage(), QStringLiteral("Não existem receitas no caderno"));
}

TEST(RecipeSave, ANameTheIndexHoldsWithBlanksIsNeitherEditedNorDeletedByMistake)
{
    Notebook nb(
        cp1252("[recName];Bolo;\r\n[catName];Bolos;\r\n[OBJ];[IMAGE];bolo.jpg;2;10;120;90;\r\n"
               "[OBJ];[RICHTEXT];bolo;0;100;pagewidth;textheight;\r\n"
               "[recName]; Sopa ;\r\n[catName];Sopas;\r\n"
               "[OBJ];[IMAGE];../../../fora.jpg;2;10;120;90;\r\n"
               "[OBJ];[RICHTEXT];caldo;0;100;pagewidth;textheight;\r\n"));
    const auto before = fileTree(nb.dir.path());
    // The window trims what it shows: "Sopa" is not what the index holds.
    EXPECT_EQ(nb.save.identityOf("Sopa"), std::nullopt);
    EXPECT_EQ(nb.save.remove(byName("Sopa"), RecipeSave::Confirm::Yes).result,
              DeleteOutcome::Result::NotFound);
    EXPECT_EQ(fileTree(nb.dir.path()), before);
    EXPECT_EQ(nb.ts.messages.shown.size(), 1u);
    EXPECT_EQ(nb.ts.dialogs.messages().size(), 2); // the store's own, then the refusal
    EXPECT_EQ(nb.ts.dialogs.lastMessage(),
              QStringLiteral("A receita [Sopa] não foi encontrada no caderno. Nada foi excluído."));

    // Deleted by its exact name, it takes only files inside the notebook with it.
    writeBytes(nb.dir / "fora.jpg", "x");
    EXPECT_EQ(nb.save.remove(byName(" Sopa "), RecipeSave::Confirm::Yes).result,
              DeleteOutcome::Result::Deleted);
    EXPECT_TRUE(fs::exists(nb.dir / "fora.jpg"));
    EXPECT_TRUE(fs::exists(nb.img / "bolo.jpg"));
}

struct CategoryCase
{
    const char *name;
    const char *typed; // UTF-8
    bool accepted;
};

const CategoryCase categoryCases[] = {
    {"nominal_plain", "Bolos", true},
    {"nominal_accented", "Ávila", true},
    {"nominal_trimmed", "  Doces  ", true},
    {"nominal_after_reserved", "@Todas as Vedudozos", true},
    {"nominal_tilde", "~especiais", true},
    {"robust_empty", "", false},
    {"robust_blanks", "   ", false},
    {"robust_reserved", "@Todas as Vedudozo", false},
    {"robust_reserved_prefix", "@Todas", false},
    {"robust_digit", "5 minutos", false},
    {"robust_sign", "!urgente", false},
    {"robust_semicolon", "Bolos;Doces", false},
    {"robust_tab_inside", "Bolos\tDoces", false},
    {"robust_escape_inside", "Doces \x1B[2J", false},
    {"robust_bell_inside", "Doces\a", false},
    {"robust_no_break_space_only", "\u00A0", false},
    {"robust_leading_no_break_space", "\u00A0Doces", false},
};

class CategoryValidation : public ::testing::TestWithParam<CategoryCase>
{
};
INSTANTIATE_TEST_SUITE_P(RecipeCategories, CategoryValidation, ::testing::ValuesIn(categoryCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(CategoryValidation, GivesValidNamesOnly)
{
    testsupport::CheckedDialogs dialogs;
    notebook::RecipeCategories lists(dialogs);
    lists.setAvailableCategories({"Bolos", "Doces"});
    QString status;
    const auto result = lists.giveTyped(cp1252(GetParam().typed), nullptr, &status);
    EXPECT_EQ(result == notebook::RecipeCategories::Typed::Given, GetParam().accepted);
    if (GetParam().accepted) {
        ASSERT_EQ(lists.recipeCategories().size(), 1u);
        EXPECT_EQ(status, platform::fromCp1252(lists.recipeCategories()[0])
                              + QStringLiteral(" acrescentada à receita"));
        EXPECT_TRUE(dialogs.messages().isEmpty());
    } else {
        EXPECT_TRUE(lists.recipeCategories().empty());
        EXPECT_EQ(lists.availableCategories().size(), 2u);
        EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("Categoria inválida")));
    }
}

TEST(RecipeCategories, TheRefusalSaysTheRule)
{
    for (const char *typed : {"5 minutos", "!urgente", "", "\u00A0Doces"}) {
        EXPECT_EQ(notebook::categoryRefusal(cp1252(typed)),
                  QStringLiteral("Categoria inválida: o nome de uma categoria começa com uma "
                                 "letra. Escolha um outro nome para esta categoria"))
            << typed;
    }
    EXPECT_TRUE(
        notebook::categoryRefusal(cp1252("Bolos\tDoces")).contains(QStringLiteral("tabulação")));
}

TEST(RecipeCategories, GivingTakingAndRememberingKeepBothListsSorted)
{
    testsupport::CheckedDialogs dialogs;
    notebook::RecipeCategories lists(dialogs);
    lists.setAvailableCategories({"Doces", cp1252("Pães"), "Bolos", "aves"});
    EXPECT_EQ(lists.availableCategories(),
              (std::vector<std::string>{"aves", "Bolos", "Doces", cp1252("Pães")}));

    // A typed name in other letter case takes the entry out and is given as typed.
    ASSERT_EQ(lists.giveTyped("BOLOS"), notebook::RecipeCategories::Typed::Given);
    EXPECT_EQ(lists.recipeCategories(), std::vector<std::string>{"BOLOS"});
    EXPECT_EQ(lists.availableCategories(),
              (std::vector<std::string>{"aves", "Doces", cp1252("Pães")}));

    // Taking away and giving back returns both lists as they were.
    ASSERT_TRUE(lists.give(1)); // Doces
    ASSERT_TRUE(lists.takeAway(1));
    EXPECT_EQ(lists.recipeCategories(), std::vector<std::string>{"BOLOS"});
    EXPECT_EQ(lists.availableCategories(),
              (std::vector<std::string>{"aves", "Doces", cp1252("Pães")}));
    EXPECT_FALSE(lists.give(7));
    EXPECT_FALSE(lists.takeAway(-1));

    // Remembered categories come back at the next insert; a refused one is left out.
    lists.setRemembered({"Bolos", "5 minutos", "Doces"});
    lists.setAvailableCategories({"Bolos", "Doces", "Sopas"});
    QString status;
    lists.giveRemembered(&status);
    EXPECT_EQ(lists.recipeCategories(), (std::vector<std::string>{"Bolos", "Doces"}));
    EXPECT_EQ(lists.availableCategories(), std::vector<std::string>{"Sopas"});
    EXPECT_EQ(status, QStringLiteral("Doces acrescentada à receita"));
    EXPECT_EQ(dialogs.messages().size(), 1);
}

} // namespace
