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
    EXPECT_EQ(pao.yield, QStringLiteral("30 porções")); // not the "1 kilogram" beside it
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
    EXPECT_EQ(feijao.yield, QStringLiteral("4 a 6 porções"));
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

// Decimals become the fractions a kitchen writes when they are close to one; ranges are
// written with "a"; anything else stays as the file wrote it.
TEST(XmlRecipeReaders, KitchenNumbersAndRanges)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"0.75", "3/4"},     {"0.5", "1/2"},      {"0.333", "1/3"},   {"0.67", "2/3"},
        {"1.5", "1 1/2"},    {"2.25", "2 1/4"},   {"0.125", "1/8"},   {"2.0", "2"},
        {"1,5", "1 1/2"},    {"0.999", "1"},      {"0.2", "0.2"},     {"12", "12"},
        {"1 1/2", "1 1/2"},  {"a gosto", "a gosto"}, {"", ""},
        {"2-3", "2 a 3"},    {"0.5 - 1", "1/2 a 1"}, {"1 1/2-2", "1 1/2 a 2"},
        {".5", "1/2"},       {"-1", "-1"},        {"1-2-3", "1-2-3"},
    };
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(kitchenAmount(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

// RecipeML's quantities as ranges and fractions in amounts and yields, several amounts of
// one ingredient, and alternatives kept after "ou".
TEST(RecipeMlReader, RangesFractionsAndAlternatives)
{
    struct Case
    {
        const char *what;
        const char *ing;
        const char *line;
    };
    const std::vector<Case> cases = {
        {"range",
         "<amt><qty><range><q1>0.75</q1><q2>1</q2></range></qty><unit>c.</unit></amt>"
         "<item>granulated sugar</item>",
         "3/4 a 1 c. granulated sugar"},
        {"range beside the quantity",
         "<amt><range><q1>2</q1><q2>3</q2></range><unit>colheres</unit></amt><item>mel</item>",
         "2 a 3 colheres mel"},
        {"fraction", "<amt><qty>1 <frac><n>1</n><d>2</d></frac></qty><unit>xícara</unit></amt>"
                     "<item>leite</item>",
         "1 1/2 xícara leite"},
        {"decimal", "<amt><qty>0.5</qty><unit>cup</unit></amt><item>butter</item>",
         "1/2 cup butter"},
        {"two amounts",
         "<amt><qty>1</qty><unit>cup</unit></amt><sep>plus</sep>"
         "<amt><qty>2</qty><unit>tbsp</unit></amt><item>flour</item>",
         "1 cup plus 2 tbsp flour"},
        {"alternatives",
         "<amt><qty>1</qty><unit>cup</unit></amt><item>a</item>"
         "<alt-ing><amt><qty>2</qty><unit>cups</unit></amt><item>b</item></alt-ing>"
         "<alt-ing><amt><qty>3</qty><unit>cups</unit></amt><item>c</item></alt-ing>",
         "1 cup a ou 2 cups b ou 3 cups c"},
        {"only alternatives",
         "<alt-ing><item>manteiga</item></alt-ing><alt-ing><item>margarina</item>"
         "<prep>gelada</prep></alt-ing>",
         "manteiga ou margarina, gelada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readText<RecipeMlReader>(
            std::string("<recipeml><recipe><head><title>Teste</title>"
                        "<yield><range><q1>2</q1><q2>3</q2></range><unit>dozen</unit></yield>"
                        "</head><ingredients><ing>")
            + c.ing + "</ing></ingredients></recipe></recipeml>");
        ASSERT_EQ(read.recipes.size(), 1u);
        EXPECT_EQ(texts(read.recipes[0].ingredients), QStringList({QString::fromUtf8(c.line)}));
        EXPECT_EQ(read.recipes[0].yield, QStringLiteral("2 a 3 dozen"));
    }
}

// Gourmet escapes its instructions twice: what comes out of the XML still holds "&gt;",
// decoded once more, and only once.
TEST(GourmetReader, InstructionsAreDecodedOnceMore)
{
    const Read read = readText<GourmetReader>(
        "<gourmetDoc><recipe><title>Pudim &amp; Calda</title>"
        "<instructions>Asse a &amp;gt; 180 &amp;#176;C &amp;amp; deixe &amp;lt; 1 hora."
        "\n\nEscreva &amp;amp;lt; assim.</instructions></recipe></gourmetDoc>");
    ASSERT_EQ(read.recipes.size(), 1u);
    EXPECT_EQ(read.recipes[0].name, QStringLiteral("Pudim & Calda"));
    EXPECT_EQ(texts(read.recipes[0].instructions),
              QStringList({QStringLiteral("Asse a > 180 °C & deixe < 1 hora."),
                           QStringLiteral("Escreva &lt; assim.")}));
}

// MasterCook writes a yield into every recipe; the servings, when given, are what it
// serves.
TEST(MasterCookXmlReader, ServingsBeforeTheYield)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {R"(<Serv qty="4"/><Yield unit="kilogram" qty="1"/>)", "4 porções"},
        {R"(<Serv qty="1"/>)", "1 porção"},
        {R"(<Serv qty="0"/><Yield unit="dozen" qty="2"/>)", "2 dozen"},
        {R"(<Yield unit="cups" qty="1.5"/>)", "1 1/2 cups"},
        {R"(<Serv qty="0"/><Yield unit="kilogram" qty="0"/>)", ""},
        {R"(<Yield unit="kilogram"/>)", ""},
    };
    for (const auto &[elements, yield] : cases) {
        const Read read = readText<MasterCookXmlReader>(
            std::string(R"(<mx2><RcpE name="Sopa">)") + elements + "</RcpE></mx2>");
        ASSERT_EQ(read.recipes.size(), 1u) << elements;
        EXPECT_EQ(read.recipes[0].yield, QString::fromUtf8(yield)) << elements;
    }
}

// MyCookbook's zip: the recipes of its XML, each picture taken from its images/ folder by
// the name the phone gave it; the same XML unpacked finds its pictures beside it.
TEST(MyCookbookReader, ReadsTheZipAndTheXmlWithTheirPictures)
{
    for (const char *file : {"import/mycookbook/receitas.mcb", "import/mycookbook/receitas.xml"}) {
        SCOPED_TRACE(file);
        const Read read = readFile<MyCookbookReader>(dataPath(file));
        ASSERT_EQ(names(read.recipes), QStringList({QStringLiteral("Bolo de Fubá"),
                                                    QStringLiteral("Limonada Suíça")}));
        EXPECT_EQ(read.summary.skipped, 0);
        const ImportedRecipe &bolo = read.recipes[0];
        EXPECT_EQ(bolo.categories,
                  QStringList({QStringLiteral("Bolos"), QStringLiteral("Café da tarde")}));
        EXPECT_EQ(bolo.yield, QStringLiteral("12"));
        EXPECT_EQ(bolo.totalMinutes, 55);
        EXPECT_EQ(bolo.description, QStringLiteral("Da vó Cida."));
        EXPECT_EQ(texts(bolo.ingredients),
                  QStringList({QStringLiteral("2 xícaras de fubá"),
                               QStringLiteral("1 xícara de açúcar"), QStringLiteral("3 ovos")}));
        EXPECT_EQ(texts(bolo.instructions),
                  QStringList({QStringLiteral("Bata tudo no liquidificador."),
                               QStringLiteral("Asse em forno médio por 40 minutos.")}));
        EXPECT_EQ(read.pictures[0], QSize(6, 4));
        EXPECT_FALSE(read.pictures[1].isValid()); // named, but not in the export

        const ImportedRecipe &limonada = read.recipes[1];
        EXPECT_EQ(limonada.totalMinutes, 10);
        EXPECT_EQ(limonada.yield, QStringLiteral("1 1/2"));
        EXPECT_EQ(texts(limonada.instructions),
                  QStringList({QStringLiteral("Bata os limões com a água."),
                               QStringLiteral("Coe e sirva gelada.")}));
    }
}

// A zip that holds no recipes, a file cut short, bytes that are no zip: each refused with
// a reason, nothing handed over.
TEST(MyCookbookReader, RefusesBrokenExports)
{
    testsupport::TempDir dir;
    const std::string whole = testsupport::readBytes(dataPath("import/mycookbook/receitas.mcb"));
    testsupport::writeBytes(dir / "cortado.mcb", whole.substr(0, whole.size() / 2));
    testsupport::writeBytes(dir / "falso.mcb", "PK\x03\x04 isto não é um zip");
    const std::vector<std::pair<std::filesystem::path, const char *>> cases = {
        {dataPath("import/mycookbook/sem_xml.mcb"), "nenhum arquivo XML"},
        {dir / "cortado.mcb", "zip"},
        {dir / "falso.mcb", "zip"},
        {dir / "falta.mcb", "não pôde ser lido"},
    };
    for (const auto &[file, reason] : cases) {
        SCOPED_TRACE(file.string());
        const Read read = readFile<MyCookbookReader>(file);
        EXPECT_TRUE(read.recipes.empty());
        EXPECT_FALSE(read.summary.readable);
        EXPECT_TRUE(read.summary.error.contains(QString::fromUtf8(reason)))
            << read.summary.error.toStdString();
    }
}
