#include "notebook/import/XmlRecipeReader.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace notebook::import;
using testsupport::dataPath;
using testsupport::texts;

namespace {

struct Read : testsupport::CollectedRecipes
{
    std::vector<QSize> pictures; // the size of each recipe's picture while it was handed over
};

template <typename Reader>
Read readFile(const std::filesystem::path &file)
{
    Read out;
    out.summary = Reader().read(file, out.sink([&](const ImportedRecipe &r) {
        out.pictures.push_back(r.image.isEmpty() ? QSize() : QImage(r.image).size());
    }));
    return out;
}

template <typename Reader>
Read readText(std::string_view bytes)
{
    Read out;
    out.summary = Reader().readBytes(bytes, QStringLiteral("teste.xml"), out.sink());
    return out;
}

QStringList names(const std::vector<ImportedRecipe> &recipes)
{
    QStringList out;
    for (const ImportedRecipe &r : recipes) {
        out << r.name;
    }
    return out;
}

} // namespace

// Groups of ingredients, times given in parts, directions as steps or as plain text, two
// recipes with one name (both handed over: the import names the second), a recipe without
// ingredients, and one without a title (skipped, with its line).
TEST(RecipeMlReader, ReadsRecipesGroupsAndTimes)
{
    const Read read = readFile<RecipeMlReader>(dataPath("import/recipeml/receitas.xml"));
    ASSERT_EQ(names(read.recipes),
              QStringList({QStringLiteral("Torta de Palmito"), QStringLiteral("Água Aromatizada"),
                           QStringLiteral("Torta de Palmito")}));
    EXPECT_EQ(read.summary.skipped, 1);
    ASSERT_EQ(read.summary.problems.size(), 1u);
    EXPECT_EQ(read.summary.problems[0].line, 42);
    EXPECT_EQ(read.summary.problems[0].reason, QStringLiteral("receita sem título"));

    const ImportedRecipe &torta = read.recipes[0];
    EXPECT_EQ(torta.categories, QStringList({QStringLiteral("Tortas"), QStringLiteral("Salgados")}));
    EXPECT_EQ(torta.yield, QStringLiteral("8 fatias"));
    EXPECT_EQ(torta.totalMinutes, 70); // the total, not the sum with the preparation
    EXPECT_EQ(torta.description, QStringLiteral("A torta da festa junina da escola."));
    EXPECT_EQ(texts(torta.ingredients),
              QStringList({QStringLiteral("## Massa"), QStringLiteral("2 xícaras farinha de trigo"),
                           QStringLiteral("150 g manteiga, gelada"), QStringLiteral("## Recheio"),
                           QStringLiteral("1 vidro palmito, picado"),
                           QStringLiteral("sal a gosto")}));
    EXPECT_EQ(texts(torta.instructions),
              QStringList({QStringLiteral("Misture a farinha e a manteiga com a ponta dos dedos."),
                           QStringLiteral("Forre a forma, coloque o recheio e leve ao forno por "
                                          "40 minutos.")}));
    EXPECT_EQ(torta.line, 4);
    EXPECT_TRUE(torta.source.endsWith(QStringLiteral("receitas.xml")));

    const ImportedRecipe &agua = read.recipes[1];
    EXPECT_TRUE(agua.ingredients.empty());
    EXPECT_EQ(agua.totalMinutes, -1);
    EXPECT_EQ(texts(agua.instructions),
              QStringList({QStringLiteral("Coloque hortelã e limão na jarra."),
                           QStringLiteral("Deixe na geladeira por uma hora.")}));
}

// MasterCook writes "standalone" before "encoding" and declares ISO-8859-1 for Windows
// text; subtitles are ingredient headings; a direction may hold several paragraphs.
TEST(MasterCookXmlReader, ReadsTheProgramsOwnDeclarationAndWindowsText)
{
    const Read read = readFile<MasterCookXmlReader>(dataPath("import/mastercook/receitas.mx2"));
    ASSERT_EQ(names(read.recipes), QStringList({QStringLiteral("Pão de Queijo Mineiro"),
                                                QStringLiteral("Café com Leite")}));
    EXPECT_EQ(read.summary.skipped, 0);
    const ImportedRecipe &pao = read.recipes[0];
    EXPECT_EQ(pao.categories, QStringList({QStringLiteral("Pães"), QStringLiteral("Lanches")}));
    EXPECT_EQ(pao.yield, QStringLiteral("30"));
    EXPECT_EQ(pao.totalMinutes, 75);
    EXPECT_EQ(pao.description, QStringLiteral("Receita de família."));
    EXPECT_EQ(texts(pao.ingredients),
              QStringList({QStringLiteral("## MASSA"), QStringLiteral("4 xícaras polvilho azedo"),
                           QStringLiteral("1 xícara leite, morno"),
                           QStringLiteral("250 g queijo minas curado, ralado"),
                           QStringLiteral("3 ovos")}));
    EXPECT_EQ(texts(pao.instructions),
              QStringList({QStringLiteral("Escalde o polvilho com o leite fervente."),
                           QStringLiteral("Junte os ovos e o queijo."),
                           QStringLiteral("Faça bolinhas e asse a 200 °C.")}));
    EXPECT_EQ(read.recipes[1].yield, QStringLiteral("2 xícaras"));
    EXPECT_TRUE(read.recipes[1].ingredients.empty());
}

// Carried pictures (base64) are handed over as a picture file while the recipe is taken;
// bytes that are no picture leave the recipe without one, not broken.
TEST(XmlRecipeReaders, CarriedPicturesBecomeTheRecipesPicture)
{
    const Read k = readFile<KRecipesReader>(dataPath("import/krecipes/receitas.kreml"));
    ASSERT_EQ(names(k.recipes),
              QStringList({QStringLiteral("Feijão Tropeiro"), QStringLiteral("Couve Refogada")}));
    EXPECT_EQ(k.pictures[0], QSize(6, 4));
    EXPECT_FALSE(k.pictures[1].isValid());
    EXPECT_FALSE(QFileInfo::exists(k.recipes[0].image)); // gone once taken
    const ImportedRecipe &feijao = k.recipes[0];
    EXPECT_EQ(feijao.categories,
              QStringList({QStringLiteral("Pratos principais"), QStringLiteral("Mineira")}));
    EXPECT_EQ(feijao.yield, QStringLiteral("4-6 porções"));
    EXPECT_EQ(feijao.totalMinutes, 50);
    EXPECT_EQ(texts(feijao.ingredients),
              QStringList({QStringLiteral("500 g feijão cozido, escorrido"),
                           QStringLiteral("## Farofa"), QStringLiteral("1 xícara farinha de mandioca"),
                           QStringLiteral("100 g bacon, em cubos")}));
    EXPECT_EQ(texts(feijao.instructions),
              QStringList({QStringLiteral("Frite o bacon."),
                           QStringLiteral("Junte a farinha e depois o feijão.")}));

    const Read g = readFile<GourmetReader>(dataPath("import/gourmet/receitas.grmt"));
    ASSERT_EQ(names(g.recipes),
              QStringList({QStringLiteral("Moqueca de Peixe"), QStringLiteral("Arroz Branco")}));
    EXPECT_EQ(g.pictures[0], QSize(6, 4));
    EXPECT_FALSE(g.pictures[1].isValid()); // "não é uma imagem" in base64
    const ImportedRecipe &moqueca = g.recipes[0];
    EXPECT_EQ(moqueca.categories, QStringList({QStringLiteral("Peixes")}));
    EXPECT_EQ(moqueca.cuisines, QStringList({QStringLiteral("Baiana")}));
    EXPECT_EQ(moqueca.yield, QStringLiteral("4 porções"));
    EXPECT_EQ(moqueca.totalMinutes, 80);
    EXPECT_EQ(texts(moqueca.ingredients),
              QStringList({QStringLiteral("1 kg peixe em postas"), QStringLiteral("## Tempero"),
                           QStringLiteral("2 tomates"), QStringLiteral("200 ml leite de coco"),
                           QStringLiteral("azeite de dendê")}));
    EXPECT_EQ(texts(moqueca.instructions),
              QStringList({QStringLiteral("Tempere o peixe com limão e sal."),
                           QStringLiteral("Monte as camadas na panela de barro e cozinhe em fogo "
                                          "baixo.")}));
}

// Hostile and broken files: nothing outside the file is read, no entity grows without
// bound, and what was read before a break is kept.
TEST(XmlRecipeReaders, HostileAndBrokenFiles)
{
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "segredo.txt", "SENHA-DO-BANCO");
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE recipeml [\n<!ENTITY segredo SYSTEM \"file://"
        + (dir / "segredo.txt").string()
        + "\">\n]>\n<recipeml><recipe><head><title>Bolo &segredo; Simples</title></head>"
          "</recipe></recipeml>\n";
    const Read ext = readText<RecipeMlReader>(external);
    for (const ImportedRecipe &r : ext.recipes) {
        EXPECT_FALSE(r.name.contains(QStringLiteral("SENHA"))) << r.name.toStdString();
    }
    EXPECT_FALSE(ext.summary.error.contains(QStringLiteral("SENHA")));

    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE recipeml [\n<!ENTITY r0 \"ha\">\n";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY r" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            laughs += "&r" + std::to_string(i - 1) + ";";
        }
        laughs += "\">\n";
    }
    const std::string bomb = laughs + "]>\n";
    laughs = bomb + "<recipeml><recipe><head><title>&r12;</title></head></recipe></recipeml>\n";

    const std::string twoRecipes =
        "<recipeml><recipe><head><title>Primeira</title></head></recipe>\n"
        "<recipe><head><title>Segunda</title></head><directions><step>Mexa";

    std::string deep;
    for (int i = 0; i < 20'000; ++i) {
        deep += "<b>";
    }
    for (int i = 0; i < 20'000; ++i) {
        deep += "</b>";
    }

    struct Case
    {
        const char *what;
        std::string bytes;
        QStringList names;
        bool readable;
        QString message; // in the error, or in the first problem
    };
    const std::vector<Case> cases = {
        {"billion laughs", laughs, {}, true, QStringLiteral("entidade")},
        {"billion laughs outside a recipe", bomb + "<recipeml>&r12;</recipeml>", {}, false,
         QStringLiteral("entidade")},
        {"billion laughs in an attribute", bomb + "<recipeml a=\"&r12;\"></recipeml>", {}, false,
         QStringLiteral("entidade")},
        {"undeclared entity",
         "<recipeml><recipe><head><title>Bolo &nada;</title></head></recipe></recipeml>",
         {},
         true,
         QStringLiteral("entidade")},
        {"truncated", twoRecipes, {QStringLiteral("Primeira")}, true, QStringLiteral("truncado")},
        {"nested deep",
         "<recipeml><recipe><head><title>Fundo" + deep
             + "</title></head></recipe><recipe><head><title>Raso</title></head></recipe>"
               "</recipeml>",
         {QStringLiteral("Raso")},
         true,
         QStringLiteral("grande demais")},
        {"not xml", "\x89PNG\r\n\x1a\n\0\0\0", {}, false, QStringLiteral("XML malformado")},
        {"no recipe", "<recipeml><meta/></recipeml>", {}, true, QStringLiteral("nenhuma receita")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readText<RecipeMlReader>(c.bytes);
        EXPECT_EQ(names(read.recipes), c.names);
        EXPECT_EQ(read.summary.readable, c.readable);
        const QString message = read.summary.problems.empty()
                                    ? read.summary.error
                                    : read.summary.problems.front().reason;
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
    }
}

TEST(XmlRecipeReaders, StopsWhenTheCallerCancels)
{
    int taken = 0;
    GourmetReader reader;
    const ReadSummary summary =
        reader.read(dataPath("import/gourmet/receitas.grmt"), [&](ImportedRecipe &&) {
            ++taken;
            return false;
        });
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(summary.cancelled);
}

TEST(XmlRecipeReaders, MinutesFromTheWaysProgramsWriteTimes)
{
    const std::vector<std::pair<const char *, int>> cases = {
        {"1:30", 90},     {"00:45", 45},       {"PT1H15M", 75},        {"1 hour 30 minutes", 90},
        {"45 min", 45},   {"2 horas", 120},    {"1,5 Std.", 90},       {"20", 20},
        {"", -1},         {"a gosto", -1},
    };
    for (const auto &[text, minutes] : cases) {
        EXPECT_EQ(minutesFromText(QString::fromUtf8(text)), minutes) << text;
    }
}

// Old programs wrote Windows text into XML that names no encoding: it is read as such,
// while UTF-8 stays UTF-8.
TEST(XmlRecipeReaders, TextThatNamesNoEncoding)
{
    const std::string body = "<recipeml><recipe><head><title>P\xE3o de Mel</title></head>"
                             "</recipe></recipeml>";
    for (const std::string &bytes :
         {body, "<?xml version=\"1.0\"?>\n" + body, std::string("<?xml version=\"1.0\"?>\n")
                                                        + "<recipeml><recipe><head><title>"
                                                          "P\xC3\xA3o de Mel</title></head>"
                                                          "</recipe></recipeml>"}) {
        SCOPED_TRACE(bytes);
        const Read read = readText<RecipeMlReader>(bytes);
        ASSERT_EQ(read.recipes.size(), 1u);
        EXPECT_EQ(read.recipes[0].name, QStringLiteral("Pão de Mel"));
    }
    testsupport::TempDir dir;
    testsupport::writeBytes(dir / "mel.xml", body);
    const Read fromFile = readFile<RecipeMlReader>(dir / "mel.xml");
    ASSERT_EQ(fromFile.recipes.size(), 1u);
    EXPECT_EQ(fromFile.recipes[0].name, QStringLiteral("Pão de Mel"));
}
