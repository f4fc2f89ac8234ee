#include "writer/ImportAction.h"

#include "support/FileTree.h"
#include "support/TempDir.h"
#include "support/TestServices.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace fs = std::filesystem;
using testsupport::dataPath;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Records what the window's progress dialog would show; cancels at the step asked.
struct ScriptedProgress : writer::ImportProgress
{
    void begin(int n) override { steps = n; }
    bool advance(int step, const QString &label) override
    {
        labels.push_back(label);
        EXPECT_GE(step, 0);
        EXPECT_LE(step, steps);
        return cancelAt > 0 && static_cast<int>(labels.size()) >= cancelAt;
    }
    void end() override { ended = true; }

    int steps = -1;
    int cancelAt = 0; // 0: never
    QStringList labels;
    bool ended = false;
};

testsupport::FileTree snapshot(const fs::path &root)
{
    return testsupport::fileTree(root / "dados", testsupport::Folders::List);
}

struct Notebook
{
    Notebook()
    {
        testsupport::makeInstallation(
            dir.path(), text::utf8ToCp1252("[recName];Arroz Doce;\r\n[catName];doces;\r\n"
                                           "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                                           "[OBJ];[RICHTEXT];rt_arrozdoce1;0;10;pagewidth;"
                                           "textheight;\r\n"));
        writeBytes(dir / "dados/rdg/rtf/rt_arrozdoce1.rtf", "{\\rtf1\\ansi Arroz Doce\\par}");
    }
    QString path(const std::string &relative) const
    {
        return QString::fromStdString(dataPath(relative).string());
    }
    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    writer::ImportAction action{ts.services()};
};

} // namespace

TEST(ImportAction, ImportsTheChosenFilesAndSaysWhatCameInAndWhatNot)
{
    Notebook nb;
    nb.ts.dialogs.openFilesNext({nb.path("import/mealmaster/dois_formatos.mmf"),
                                 nb.path("import/pagina/Bolo de laranja.html"),
                                 QString::fromStdString((nb.dir / "notas.doc").string())});
    nb.ts.dialogs.checkedAsOfferedNext();
    ScriptedProgress progress;
    EXPECT_TRUE(nb.action.run(progress));
    EXPECT_EQ(progress.steps, 4); // three files read, then the commit
    EXPECT_TRUE(progress.ended);
    EXPECT_TRUE(progress.labels.contains(QStringLiteral("Lendo dois_formatos.mmf: 2 receita(s)")));
    ASSERT_EQ(nb.ts.dialogs.prompts().front().kind,
              platform::ScriptedDialogs::Prompt::Kind::OpenFiles);
    EXPECT_EQ(nb.ts.dialogs.prompts().front().text, QStringLiteral("Importar receitas"));

    const QString summary = nb.ts.dialogs.lastMessage();
    EXPECT_TRUE(
        summary.startsWith(QStringLiteral("Receitas importadas: 3\nReceitas ignoradas: 0\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("notas.doc: formato desconhecido")))
        << summary.toStdString();
    EXPECT_NE(nb.index().find("[recName];Pastel de Forno;"), std::string::npos);
    EXPECT_EQ(readBytes(nb.dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
    EXPECT_TRUE(nb.ts.dialogs.allAnswersUsed());

    // The same file again: nothing new, each recipe listed with why it was skipped.
    nb.ts.dialogs.openFilesNext({nb.path("import/mealmaster/dois_formatos.mmf")});
    const std::string before = nb.index();
    EXPECT_FALSE(nb.action.run(progress));
    const QString again = nb.ts.dialogs.lastMessage();
    EXPECT_TRUE(again.startsWith(QStringLiteral("Receitas importadas: 0\nReceitas ignoradas: 2\n")))
        << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("  Pastel de Forno: já está no caderno")))
        << again.toStdString();
    EXPECT_EQ(nb.index(), before);
}

TEST(ImportAction, ACancelAnywhereOrAClosedDialogLeavesTheNotebookAsItWas)
{
    Notebook nb;
    const auto before = snapshot(nb.dir.path());

    nb.ts.dialogs.openFilesNext({}); // the file dialog closed
    ScriptedProgress untouched;
    EXPECT_FALSE(nb.action.run(untouched));
    EXPECT_EQ(untouched.steps, -1);
    EXPECT_TRUE(nb.ts.dialogs.messages().isEmpty());

    // While reading the first recipe, the second, and at the commit.
    for (const int cancelAt : {1, 2, 3}) {
        nb.ts.dialogs.openFilesNext({nb.path("import/mealmaster/dois_formatos.mmf")});
        if (cancelAt == 3) { // read to the end: the new categories are offered first
            nb.ts.dialogs.checkedAsOfferedNext();
        }
        ScriptedProgress progress;
        progress.cancelAt = cancelAt;
        EXPECT_FALSE(nb.action.run(progress)) << cancelAt;
        EXPECT_TRUE(progress.ended);
        EXPECT_EQ(nb.ts.dialogs.lastMessage(),
                  QStringLiteral("Importação cancelada: nada foi importado."));
        EXPECT_EQ(snapshot(nb.dir.path()), before) << cancelAt;
    }
}

// The other programs' collections come in through the same button: their recipes, a
// second recipe of one name as "Name (2)", a carried picture as the recipe's JPEG.
TEST(ImportAction, ImportsOtherProgramsCollections)
{
    Notebook nb;
    nb.ts.dialogs.openFilesNext({nb.path("import/recipeml/receitas.xml"),
                                 nb.path("import/mastercook/receitas.mx2"),
                                 nb.path("import/mastercook/receitas.mxp"),
                                 nb.path("import/krecipes/receitas.kreml"),
                                 nb.path("import/gourmet/receitas.grmt"),
                                 nb.path("import/nowyourecooking/receitas.txt"),
                                 nb.path("import/rezkonv/receitas.rk")});
    nb.ts.dialogs.checkedAsOfferedNext();
    ScriptedProgress progress;
    EXPECT_TRUE(nb.action.run(progress));
    const QString summary = nb.ts.dialogs.lastMessage();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Receitas importadas: 15\n")))
        << summary.toStdString();
    const std::string index = text::cp1252ToUtf8(nb.index());
    for (const char *name : {"Torta de Palmito (2)", "Pão de Queijo Mineiro", "Cuscuz Paulista",
                             "Feijão Tropeiro", "Moqueca de Peixe", "Brigadeiro (2)",
                             "Käsespätzle"}) {
        EXPECT_NE(index.find(std::string("[recName];") + name + ";"), std::string::npos) << name;
    }
    int pictures = 0;
    for (const auto &entry : fs::directory_iterator(nb.dir / "dados/rdg/img")) {
        const std::string bytes = readBytes(entry.path());
        pictures += entry.path().filename() != "semilustracao.jpg"
                    && bytes.rfind("\xFF\xD8\xFF", 0) == 0;
    }
    EXPECT_EQ(pictures, 2); // the tropeiro's and the moqueca's
}

struct ChecksCase
{
    const char *name;
    std::optional<QStringList> ticked; // nothing: taken as offered
    std::string bolo;                  // the cake's category lines in the index (UTF-8)
    std::string empanada;
    QString report; // the summary's end
};

const QString boloOwn = QStringLiteral("bolo (categoria da receita, 1 receita)");
const QString semGluten = QStringLiteral("Sem Glúten (categoria da receita, 2 receitas)");
const QString argentina = QStringLiteral("Argentina (cozinha, 1 receita)");

// The pages bring their own categories "bolo" and "Sem Glúten", the cuisines "Brasileira"
// and "Argentina", and keywords; the notebook has only "doces".
const ChecksCase checksCases[] = {
    {"as_offered", std::nullopt, "[catName];bolo;\r\n[catName];Sem Glúten;\r\n[OBJ]",
     "[catName];Sem Glúten;\r\n[OBJ]",
     QStringLiteral("Categorias novas: bolo, Sem Glúten\nCategorias deixadas de fora: "
                    "Brasileira, Argentina, sobremesa, Festa Junina, PÃES")},
    {"own_left_cuisine_taken", QStringList{boloOwn, argentina}, "[catName];bolo;\r\n[OBJ]",
     "[catName];Argentina;\r\n[OBJ]",
     QStringLiteral("Categorias novas: bolo, Argentina\nCategorias deixadas de fora: "
                    "Sem Glúten, Brasileira, sobremesa, Festa Junina, PÃES")},
    {"all_left", QStringList{}, "[catName];Importadas;\r\n[OBJ]", "[catName];Importadas;\r\n[OBJ]",
     QStringLiteral("Categorias novas: Importadas\nCategorias deixadas de fora: bolo, Sem "
                    "Glúten, Brasileira, Argentina, sobremesa, Festa Junina, PÃES")},
};

class ImportActionCategories : public ::testing::TestWithParam<ChecksCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, ImportActionCategories, ::testing::ValuesIn(checksCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Before writing, the import lists the categories that are a choice, the recipes' own ticked
// and cuisines and keywords not; what the user leaves unticked stays out, and a recipe left
// without any goes into "Importadas".
TEST_P(ImportActionCategories, TheListOffersTheNewCategoriesAndUntickedOnesStayOut)
{
    const ChecksCase &c = GetParam();
    Notebook nb;
    nb.ts.dialogs.openFilesNext({nb.path("import/categorias/bolo-de-milho.html"),
                                 nb.path("import/categorias/empanada.html")});
    if (c.ticked) {
        nb.ts.dialogs.checkedNext(*c.ticked);
    } else {
        nb.ts.dialogs.checkedAsOfferedNext();
    }
    ScriptedProgress progress;
    EXPECT_TRUE(nb.action.run(progress));

    const auto &prompts = nb.ts.dialogs.prompts();
    ASSERT_EQ(prompts.size(), 3u); // files, categories, summary
    const platform::Dialogs::CheckList &offered = prompts[1].checks;
    EXPECT_EQ(offered.title, QStringLiteral("Categorias das receitas importadas"));
    EXPECT_EQ(offered.items,
              QStringList({boloOwn, semGluten, QStringLiteral("Brasileira (cozinha, 1 receita)"),
                           argentina, QStringLiteral("sobremesa (palavra-chave, 1 receita)"),
                           QStringLiteral("Festa Junina (palavra-chave, 1 receita)"),
                           QStringLiteral("PÃES (palavra-chave, 1 receita)")}));
    EXPECT_EQ(offered.checked, (std::vector<bool>{true, true, false, false, false, false, false}));

    const std::string index = text::cp1252ToUtf8(nb.index());
    EXPECT_NE(index.find("[recName];Bolo de Milho de Latinha;\r\n" + c.bolo), std::string::npos)
        << index;
    EXPECT_NE(index.find("[recName];Empanada de Carne;\r\n" + c.empanada), std::string::npos)
        << index;
    const QString summary = nb.ts.dialogs.lastMessage();
    EXPECT_TRUE(summary.endsWith(c.report)) << summary.toStdString();
    EXPECT_TRUE(nb.ts.dialogs.allAnswersUsed());
}

TEST(ImportAction, CancellingTheListOfCategoriesImportsNothing)
{
    Notebook nb;
    const auto before = snapshot(nb.dir.path());
    nb.ts.dialogs.openFilesNext({nb.path("import/categorias/bolo-de-milho.html")});
    nb.ts.dialogs.checkedNext(std::nullopt);
    ScriptedProgress progress;
    EXPECT_FALSE(nb.action.run(progress));
    EXPECT_TRUE(progress.ended);
    EXPECT_EQ(nb.ts.dialogs.lastMessage(),
              QStringLiteral("Importação cancelada: nada foi importado."));
    EXPECT_EQ(snapshot(nb.dir.path()), before);
}

// A notebook that has every category the recipes bring asks nothing.
TEST(ImportAction, NoListWhenEveryCategoryIsTheNotebooks)
{
    Notebook nb;
    nb.ts.dialogs.openFilesNext({nb.path("import/mealmaster/sem_marcador_final.mmf")});
    ScriptedProgress progress;
    EXPECT_TRUE(nb.action.run(progress));
    for (const auto &prompt : nb.ts.dialogs.prompts()) {
        EXPECT_NE(prompt.kind, platform::ScriptedDialogs::Prompt::Kind::Checks)
            << prompt.text.toStdString();
    }
}

TEST(ImportAction, TheFileDialogListsEveryKnownFormat)
{
    const QStringList entries = writer::ImportAction::fileFilter().split(u'|');
    ASSERT_EQ(entries.size() % 2, 0);
    const QString all = entries[0];
    EXPECT_TRUE(all.startsWith(QStringLiteral("Todos os formatos conhecidos (*.html *.htm *.mmf")))
        << all.toStdString();
    for (const char *pattern :
         {"*.mxp", "*.mx2", "*.xml", "*.kreml", "*.grmt", "*.mcb", "*.rk", "*.txt", "*.bkr",
          "*.exe"}) {
        EXPECT_TRUE(entries[1].split(u';').contains(QLatin1StringView(pattern))) << pattern;
    }
    EXPECT_EQ(entries[1].count(QStringLiteral("*.txt")), 1);
    QStringList names;
    for (qsizetype i = 2; i < entries.size(); i += 2) {
        names << entries[i].section(QStringLiteral(" ("), 0, 0);
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("Páginas salvas"), QStringLiteral("MealMaster"),
                                  QStringLiteral("MasterCook"),
                                  QStringLiteral("Now You're Cooking!"), QStringLiteral("RezKonv"),
                                  QStringLiteral("RecipeML"), QStringLiteral("MasterCook XML"),
                                  QStringLiteral("KRecipes"), QStringLiteral("Gourmet"),
                                  QStringLiteral("MyCookbook"), QStringLiteral("Backup de caderno"),
                                  QStringLiteral("Receita autoexecutável"),
                                  QStringLiteral("Todos")}));
}
