#include "notebook/import/RecipeImport.h"
#include "notebook/NotebookLock.h"
#include "notebook/import/MealMasterReader.h"
#include "notebook/import/WebPageReader.h"

#include "richtext/RtfReader.h"
#include "support/FileTree.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <map>

using namespace notebook::import;
using testsupport::dataPath;
using testsupport::readBytes;
namespace fs = std::filesystem;

namespace {

using testsupport::cp1252;

// Every file under the notebook's data folder with its bytes: "as it was" means equal.
testsupport::FileTree snapshot(const fs::path &root)
{
    return testsupport::fileTree(root / "dados", testsupport::Folders::List);
}

// A notebook of one recipe, "Pudim de Leite" in the category "doces", whose document is
// the one an import of sem_marcador_final.mmf writes; and the imports into it.
class ImportInto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::makeInstallation(
            dir.path(), cp1252("[recName];Arroz Doce;\r\n[catName];doces;\r\n"
                               "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                               "[OBJ];[RICHTEXT];rt_arrozdoce1;0;10;pagewidth;textheight;\r\n"));
        testsupport::writeBytes(dir / "dados/rdg/rtf/rt_arrozdoce1.rtf",
                                "{\\rtf1\\ansi Arroz Doce\\par}");
    }

    CommitResult importFiles(const std::vector<fs::path> &files, ImportOptions options = {},
                             std::size_t memoryForDocuments =
                                 ImportStaging::defaultMemoryForDocuments)
    {
        platform::InstallPaths paths(dir.path());
        ImportStaging staging(paths, memoryForDocuments);
        QString error;
        EXPECT_TRUE(staging.open(&error)) << (error).toStdString();
        int group = 0;
        for (const fs::path &file : files) {
            const auto reader = readerFor(file);
            EXPECT_TRUE(reader);
            reader->read(file, [&](ImportedRecipe &&r) {
                EXPECT_TRUE(staging.add(r, group, &error)) << (error).toStdString();
                return true;
            });
            ++group;
        }
        CommitResult result = commitImport(paths, staging, options);
        stagingFolder = staging.folder();
        return result;
    }

    std::string index() const { return readBytes(dir / "dados/rdg/index.rdg"); }

    testsupport::TempDir dir;
    fs::path stagingFolder;
};

// pagina.html in `folder`: "Pão de mel" with a 50 by 80 WebP picture in its files folder.
bool writeWebPPage(const fs::path &folder)
{
    QImage picture(50, 80, QImage::Format_RGB32);
    picture.fill(QColor(120, 60, 20));
    fs::create_directories(folder / "pagina_files");
    testsupport::writeBytes(
        folder / "pagina.html",
        "<html><body><div itemscope itemtype=\"http://schema.org/Recipe\">"
        "<h2 itemprop=\"name\">Pão de mel</h2>"
        "<img itemprop=\"image\" src=\"pagina_files/foto.webp\"></div></body></html>");
    return picture.save(QString::fromStdString((folder / "pagina_files/foto.webp").string()),
                        "WEBP");
}

std::vector<std::string> names(const CommitResult &result)
{
    std::vector<std::string> out;
    for (const RecipeOutcome &o : result.outcomes) {
        out.push_back(text::cp1252ToUtf8(o.name)
                      + (o.result == RecipeOutcome::Result::Skipped ? " [ignorada]" : ""));
    }
    return out;
}

} // namespace

struct NameCase
{
    const char *name;
    const char16_t *in;
    const char *out; // UTF-8; empty: the "Receita importada N" name
};
const NameCase nameCases[] = {
    {"nominal_title_form", u"  bolo de FUBÁ com goiabada ", "Bolo de Fubá com Goiabada"},
    {"nominal_accents_kept", u"crème brûlée", "Crème Brûlée"},
    {"nominal_base_letter", u"Gulyás őszi", "Gulyás Oszi"},
    {"robust_base_letter_not_in_cp1252", u"Sarmale cu mămăligă", "Sarmale cu Mamaliga"},
    {"robust_pictograph_left_out", u"Bolo 🎂 de festa", "Bolo de Festa"},
    {"robust_semicolon_and_line_break", u"Arroz; feijão\ne farofa", "Arroz, Feijão e Farofa"},
    {"robust_letter_without_base", u"Борщ", ""},
    {"robust_letter_without_base_inside", u"Pierogi z łososiem", ""},
    {"robust_only_signs", u"🍰🍰", ""},
};
class ImportName : public ::testing::TestWithParam<NameCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, ImportName, ::testing::ValuesIn(nameCases),
                         [](const auto &info) { return std::string(info.param.name); });
TEST_P(ImportName, NotebookNameKeepsWhatWindows1252Holds)
{
    const auto name = notebookName(QString::fromUtf16(GetParam().in));
    EXPECT_EQ(name ? text::cp1252ToUtf8(*name) : std::string(), GetParam().out);
}

TEST(ImportCategory, TheWritersRuleDecides)
{
    EXPECT_EQ(notebookCategory(QStringLiteral("  Doces ")), std::optional<std::string>("Doces"));
    EXPECT_EQ(notebookCategory(QStringLiteral("Pães")), cp1252("Pães"));
    for (const QString &refused :
         {QString(), QStringLiteral("5 minutos"), QStringLiteral("@Todas as Vedudozo"),
          QStringLiteral("-Doces")}) {
        EXPECT_FALSE(notebookCategory(refused)) << (refused).toStdString();
    }
}

TEST_F(ImportInto, WritesEveryRecipeAndPublishesTheIndexOnce)
{
    const CommitResult result = importFiles({dataPath("import/mealmaster/dois_formatos.mmf")});
    ASSERT_TRUE(result.ok) << (result.error).toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(names(result), (std::vector<std::string>{"Bolo de Fubá Cremoso", "Pastel de Forno"}));
    // Categories of other letter case take the notebook's spelling; the placeholder's
    // natural size as the writer's insert leaves it.
    EXPECT_EQ(index().substr(index().find(cp1252("[recName];Bolo"))),
              cp1252("[recName];Bolo de Fubá Cremoso;\r\n[catName];Bolos;\r\n[catName];doces;\r\n"
                     "[catName];lanches;\r\n[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                     "[OBJ];[RICHTEXT];rt_bolodefubacremoso1;0;10;pagewidth;textheight;\r\n"
                     "[recName];Pastel de Forno;\r\n[catName];Salgados;\r\n"
                     "[OBJ];[IMAGE];semilustracao.jpg;2;10;real;real;\r\n"
                     "[OBJ];[RICHTEXT];rt_pasteldeforno1;0;10;pagewidth;textheight;\r\n"));
    EXPECT_EQ(readBytes(dir / "dados/cfg/escritor_msg.var"), "RELOAD ALL\r\n");
    EXPECT_FALSE(fs::exists(stagingFolder));

    const QString text =
        richtext::rtfToPlainText(readBytes(dir / "dados/rdg/rtf/rt_bolodefubacremoso1.rtf"));
    for (const char16_t *part :
         {u"Bolo de Fubá Cremoso\r\nRendimento: 12 pedaços\r\nIngredientes\r\n3 c leite\r\n",
          u"CALDA\r\n1/2 c goiabada derretida", u"Modo de preparo\r\n1. Bata no liquidificador",
          u"\r\n2. Asse em forno", u"Fonte: "}) {
        EXPECT_TRUE(text.contains(QString::fromUtf16(part))) << text.toStdString();
    }
}

TEST_F(ImportInto, SameRecipeAgainIsSkippedAndAChangedOneNumbered)
{
    const fs::path pudim = dataPath("import/mealmaster/sem_marcador_final.mmf");
    ASSERT_TRUE(importFiles({pudim}).ok);
    const std::string before = index();

    CommitResult again = importFiles({pudim});
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(names(again),
              (std::vector<std::string>{"Pudim de Leite [ignorada]", "Quindim [ignorada]"}));
    EXPECT_EQ(again.outcomes[0].reason, QStringLiteral("já está no caderno"));
    EXPECT_EQ(index(), before);

    // Same names, other text: numbered after the one already there, twice in one batch.
    testsupport::writeBytes(dir / "outro.mmf",
                            "MMMMM----- Recipe via Meal-Master\n      Title: Pudim de leite\n\n"
                            "      1 l  leite\nMMMMM\n"
                            "MMMMM----- Recipe via Meal-Master\n      Title: Pudim de leite\n\n"
                            "      2 l  leite\nMMMMM\n");
    const CommitResult changed = importFiles({dir / "outro.mmf"});
    ASSERT_TRUE(changed.ok);
    EXPECT_EQ(names(changed),
              (std::vector<std::string>{"Pudim de Leite (2)", "Pudim de Leite (3)"}));
    EXPECT_TRUE(fs::exists(dir / "dados/rdg/rtf/rt_pudimdeleite(2)1.rtf"));
}

TEST_F(ImportInto, DocumentsBeyondTheMemoryBoundGoThroughTheStagingFolder)
{
    // The same import with every document in memory, with the first in memory and the
    // others staged on disk, and with all staged: the same notebook, and a second import
    // finds its recipes already there whichever way its documents were kept.
    const fs::path file = dataPath("import/mealmaster/dois_formatos.mmf");
    ASSERT_TRUE(importFiles({file}).ok);
    const auto inMemory = snapshot(dir.path());
    const std::size_t firstDocument = inMemory.at("rdg/rtf/rt_bolodefubacremoso1.rtf").size();
    for (const std::size_t memory : {firstDocument, std::size_t{0}}) {
        SCOPED_TRACE(memory);
        fs::remove_all(dir / "dados");
        SetUp();
        const CommitResult result = importFiles({file}, {}, memory);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.imported, 2);
        EXPECT_EQ(snapshot(dir.path()), inMemory);
        EXPECT_FALSE(fs::exists(stagingFolder));

        const CommitResult again = importFiles({file}, {}, memory);
        EXPECT_EQ(names(again), (std::vector<std::string>{"Bolo de Fubá Cremoso [ignorada]",
                                                          "Pastel de Forno [ignorada]"}));
        EXPECT_EQ(snapshot(dir.path()), inMemory);
    }
}

TEST_F(ImportInto, ManyDocumentsStagedOnDiskComeBackWhole)
{
    // More than a megabyte of documents beyond the memory bound: most are written to the
    // staging file and read back at the commit, the last ones are still in its buffer.
    std::string mmf;
    const std::string method(2000, 'x');
    for (int i = 1; i <= 700; ++i) {
        mmf += "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: Receita " +
               std::to_string(i) + "\r\n Categories: Testes\r\n\r\n      1 c  farinha\r\n\r\n  " +
               method.substr(0, 1200 + i) + " fim " + std::to_string(i) + ".\r\n\r\nMMMMM\r\n\r\n";
    }
    testsupport::writeBytes(dir / "muitas.mmf", mmf);
    const CommitResult result = importFiles({dir / "muitas.mmf"}, {}, 0);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.imported, 700);
    for (const int i : {1, 350, 700}) {
        const QString text = richtext::rtfToPlainText(
            readBytes(dir / ("dados/rdg/rtf/rt_receita" + std::to_string(i) + "1.rtf")));
        EXPECT_TRUE(text.startsWith(QStringLiteral("Receita %1\r\n").arg(i))) << i;
        EXPECT_TRUE(text.contains(QString(1200 + i, u'x') + QStringLiteral(" fim %1.").arg(i)))
            << i;
    }
}

TEST_F(ImportInto, FailedPublishLeavesTheNotebookAsItWas)
{
    const auto before = snapshot(dir.path());
    ImportOptions options;
    options.commitCheck = [](const fs::path &) { return false; };
    const CommitResult result = importFiles({dataPath("import/mealmaster/dois_formatos.mmf"),
                                             dataPath("import/pagina/Bolo de laranja.html")},
                                            options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(ImportInto, ANotebookBusyWithAnotherChangeIsLeftAsItWas)
{
    notebook::NotebookLock other(dir.path());
    ASSERT_TRUE(other.acquire(notebook::NotebookLock::Kind::Exclusive));
    const auto before = snapshot(dir.path());
    ImportOptions options;
    options.lockWait = std::chrono::milliseconds(50);
    const CommitResult result =
        importFiles({dataPath("import/mealmaster/dois_formatos.mmf")}, options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_FALSE(fs::exists(stagingFolder));
}

TEST_F(ImportInto, CancelLeavesTheNotebookAsItWas)
{
    const auto before = snapshot(dir.path());
    for (const int askedBeforeCancel : {0, 1, 2}) { // before the first, the second, the publish
        int asked = 0;
        ImportOptions options;
        options.cancelled = [&] { return ++asked > askedBeforeCancel; };
        const CommitResult result =
            importFiles({dataPath("import/mealmaster/dois_formatos.mmf")}, options);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(snapshot(dir.path()), before) << askedBeforeCancel;
    }
}

TEST_F(ImportInto, NamesWithoutWindows1252LettersAndRecipesWithoutCategories)
{
    testsupport::writeBytes(dir / "russas.mmf",
                            "MMMMM----- Recipe via Meal-Master\n      Title: Борщ\n\n"
                            "      1    beterraba\nMMMMM\n"
                            "MMMMM----- Recipe via Meal-Master\n      Title: Щи\n"
                            " Categories: 1 panela, ;\n\n      1    repolho\nMMMMM\n");
    ImportOptions options;
    options.category = cp1252("Sopas do mundo");
    const CommitResult result = importFiles({dir / "russas.mmf"}, options);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(names(result),
              (std::vector<std::string>{"Receita importada 1", "Receita importada 2"}));
    EXPECT_NE(index().find("[recName];Receita importada 2;\r\n[catName];Sopas do mundo;\r\n"),
              std::string::npos);
    // The document keeps the name as written.
    EXPECT_TRUE(richtext::rtfToPlainText(readBytes(dir / "dados/rdg/rtf/rt_receitaimportada11.rtf"))
                    .startsWith(QStringLiteral("Борщ")));
}

TEST_F(ImportInto, PageWithItsPictureBecomesARecipeWithAJpeg)
{
    const CommitResult result = importFiles({dataPath("import/pagina/Bolo de laranja.html")});
    ASSERT_TRUE(result.ok) << (result.error).toStdString();
    const std::string jpeg = readBytes(dir / "dados/rdg/img/img_bolodelaranjacomcalda1.jpg");
    EXPECT_TRUE(jpeg.starts_with("\xff\xd8\xff"));
    // 400 by 300: wider than high, so the 120 by 90 box
    EXPECT_NE(index().find("[OBJ];[IMAGE];img_bolodelaranjacomcalda1.jpg;2;10;120;90;\r\n"
                           "[OBJ];[RICHTEXT];rt_bolodelaranjacomcalda1;0;100;"),
              std::string::npos)
        << index();
    // The page's category comes in; its cuisine only when asked.
    EXPECT_NE(index().find("[catName];Bolos;"), std::string::npos);
    EXPECT_EQ(index().find("[catName];Brasileira;"), std::string::npos);
}

TEST_F(ImportInto, WebPPictureIsConvertedToJpeg)
{
    ASSERT_TRUE(writeWebPPage(dir.path()));
    const CommitResult result = importFiles({dir / "pagina.html"});
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const std::string jpeg = readBytes(dir / "dados/rdg/img/img_paodemel1.jpg");
    EXPECT_TRUE(jpeg.starts_with("\xff\xd8\xff"));
    // higher than wide: the 90 by 120 box, the text below it
    EXPECT_NE(
        index().find("img_paodemel1.jpg;2;10;90;120;\r\n[OBJ];[RICHTEXT];rt_paodemel1;0;130;"),
        std::string::npos)
        << index();
}

TEST(PnlmImport, PngAndWebPPicturesBecomeJpegsWithoutAGuiApplication)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    ASSERT_TRUE(writeWebPPage(dir.path()));
    const auto result = testsupport::runProgram(
        "pnlm", {"--data", dir.path().string(), "import", (dir / "pagina.html").string(),
                 dataPath("import/pagina/Bolo de laranja.html").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    for (const auto &[file, width, height] :
         {std::tuple{"img_paodemel1.jpg", 50, 80}, {"img_bolodelaranjacomcalda1.jpg", 400, 300}}) {
        const std::string jpeg = readBytes(dir / "dados/rdg/img" / file);
        EXPECT_TRUE(jpeg.starts_with("\xff\xd8\xff")) << file;
        const QImage read = QImage::fromData(QByteArray::fromStdString(jpeg), "JPEG");
        EXPECT_EQ(read.size(), QSize(width, height)) << file;
    }
}

TEST(PnlmImport, DryRunPrintsJsonAndWritesNothing)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    const auto before = snapshot(dir.path());
    const auto result = testsupport::runProgram(
        "pnlm",
        {"--data", dir.path().string(), "import",
         dataPath("import/mealmaster/sem_marcador_final.mmf").string(), "--dry-run", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(snapshot(dir.path()), before);
    const QList<QByteArray> lines = QByteArray::fromStdString(result.out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(R"({"categories":["Doces"],"cuisines":[],"description":"",)"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(R"("ingredients":["1 cn leite condensado","3 ovos"])"));
    EXPECT_TRUE(lines[0].contains(R"("image":null,)"));
    EXPECT_TRUE(lines[0].contains(R"("keywords":[],)"));
    EXPECT_TRUE(lines[0].contains(R"("totalTime":null,"yield":"8 porções")"));
    EXPECT_NE(result.err.find("sem_marcador_final.mmf: 2 receita(s) encontrada(s), 0 ignorada(s)"),
              std::string::npos)
        << result.err;
}

TEST(PnlmImport, ImportsAndReportsEachFile)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    testsupport::writeBytes(dir / "foto.jpg", std::string("\xff\xd8\xff\xe0", 4));
    const auto result = testsupport::runProgram(
        "pnlm", {"--data", dir.path().string(), "import",
                 dataPath("import/mealmaster/sem_marcador_final.mmf").string(),
                 (dir / "foto.jpg").string(), (dir / "nada.html").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("sem_marcador_final.mmf: 2 receita(s) encontrada(s), 2 "
                              "importada(s), 0 ignorada(s)"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("foto.jpg: formato desconhecido"), std::string::npos);
    EXPECT_NE(result.out.find("nada.html: não pôde ser lido: "), std::string::npos);
    EXPECT_NE(readBytes(dir / "dados/rdg/index.rdg").find("[recName];Quindim;"), std::string::npos);
}

// Files named for another format are still read by the reader their content calls for.
TEST(PnlmImport, ReadsEachFormatWhateverItsExtension)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    std::filesystem::copy_file(dataPath("import/gourmet/receitas.grmt"), dir / "gourmet.txt");
    std::filesystem::copy_file(dataPath("import/rezkonv/receitas.rk"), dir / "rezkonv.xml");
    std::filesystem::copy_file(dataPath("import/mastercook/receitas.mxp"), dir / "mxp.html");
    const auto result = testsupport::runProgram(
        "pnlm", {"--data", dir.path().string(), "import", (dir / "gourmet.txt").string(),
                 (dir / "rezkonv.xml").string(), (dir / "mxp.html").string(), "--dry-run",
                 "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char *line : {"gourmet.txt: 2 receita(s) encontrada(s), 0 ignorada(s)",
                             "rezkonv.xml: 2 receita(s) encontrada(s), 0 ignorada(s)",
                             "mxp.html: 2 receita(s) encontrada(s), 0 ignorada(s)"}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
    }
    EXPECT_NE(result.out.find(R"("name":"Käsespätzle")"), std::string::npos) << result.out;
}

// MyCookbook's zip, named only by its extension, comes in with the picture it carries.
TEST(PnlmImport, MyCookbookZipWithItsPicture)
{
    testsupport::TempDir dir;
    testsupport::makeInstallation(dir.path(), "");
    const auto result = testsupport::runProgram(
        "pnlm", {"--data", dir.path().string(), "import",
                 dataPath("import/mycookbook/receitas.mcb").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_NE(result.out.find("receitas.mcb: 2 receita(s) encontrada(s), 2 importada(s)"),
              std::string::npos)
        << result.out;
    const std::string jpeg = readBytes(dir / "dados/rdg/img/img_bolodefuba1.jpg");
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(jpeg), "JPEG").size(), QSize(6, 4));
    EXPECT_NE(readBytes(dir / "dados/rdg/index.rdg").find("[recName];Limonada Su\xED\xE7" "a;"),
              std::string::npos);
}
