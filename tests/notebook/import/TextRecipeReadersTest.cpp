#include "notebook/import/TextRecipeReaders.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace notebook::import;
using testsupport::dataPath;
using testsupport::texts;

namespace {

using Read = testsupport::CollectedRecipes;

template <typename Reader>
Read readFile(const std::filesystem::path &file)
{
    Read out;
    out.summary = Reader().read(file, out.sink());
    return out;
}

template <typename Reader>
Read readText(std::string_view bytes)
{
    Read out;
    out.summary = Reader::readBytes(bytes, QStringLiteral("teste.txt"), out.sink());
    return out;
}

} // namespace

// Windows-1252 text, categories over two lines in columns, the table's columns taken from
// its rule, a subtitle, the nutrition and notes after the method left out, and a recipe
// whose table is empty.
TEST(MasterCookTextReader, ReadsTheTableTheMethodAndAnEmptyTable)
{
    const Read read = readFile<MasterCookTextReader>(dataPath("import/mastercook/receitas.mxp"));
    ASSERT_EQ(read.recipes.size(), 2u);
    EXPECT_EQ(read.summary.skipped, 0);
    const ImportedRecipe &cuscuz = read.recipes[0];
    EXPECT_EQ(cuscuz.name, QStringLiteral("Cuscuz Paulista"));
    EXPECT_EQ(cuscuz.line, 3);
    EXPECT_EQ(cuscuz.categories, QStringList({QStringLiteral("Salgados"), QStringLiteral("Festas"),
                                              QStringLiteral("Paulista")}));
    EXPECT_EQ(cuscuz.yield, QStringLiteral("10 porções"));
    EXPECT_EQ(cuscuz.totalMinutes, 100);
    EXPECT_EQ(texts(cuscuz.ingredients),
              QStringList({QStringLiteral("2 xícaras farinha de milho flocada"),
                           QStringLiteral("1 lata sardinha, escorrida"),
                           QStringLiteral("3 tomates, em rodelas"), QStringLiteral("## MOLHO"),
                           QStringLiteral("1/2 xícara azeite"),
                           QStringLiteral("cheiro-verde a gosto")}));
    EXPECT_EQ(texts(cuscuz.instructions),
              QStringList({QStringLiteral("Refogue a sardinha no azeite com os tomates e junte a "
                                          "farinha aos poucos, mexendo sempre até soltar da "
                                          "panela."),
                           QStringLiteral("Arrume na forma com as rodelas de tomate e desenforme "
                                          "frio.")}));

    const ImportedRecipe &cha = read.recipes[1];
    EXPECT_EQ(cha.name, QStringLiteral("Chá de Erva-Doce"));
    EXPECT_TRUE(cha.yield.isEmpty());
    EXPECT_EQ(cha.totalMinutes, -1);
    EXPECT_TRUE(cha.ingredients.empty());
    EXPECT_EQ(texts(cha.instructions),
              QStringList({QStringLiteral("Ferva a água e abafe a erva-doce por cinco minutos.")}));
}

// Two recipes with one name are both handed over; numbered steps stay apart; a line
// ending in a colon heads a group of ingredients.
TEST(NowYoureCookingReader, ReadsBlocksAndTwoRecipesWithOneName)
{
    const Read read =
        readFile<NowYoureCookingReader>(dataPath("import/nowyourecooking/receitas.txt"));
    ASSERT_EQ(read.recipes.size(), 2u);
    EXPECT_EQ(read.recipes[0].name, QStringLiteral("Brigadeiro"));
    EXPECT_EQ(read.recipes[1].name, QStringLiteral("Brigadeiro"));
    const ImportedRecipe &b = read.recipes[0];
    EXPECT_EQ(b.categories, QStringList({QStringLiteral("Doces"), QStringLiteral("Festas infantis")}));
    EXPECT_EQ(b.yield, QStringLiteral("30 unidades"));
    EXPECT_EQ(texts(b.ingredients),
              QStringList({QStringLiteral("1 lata leite condensado"),
                           QStringLiteral("1 colher (sopa) manteiga"),
                           QStringLiteral("4 colheres (sopa) chocolate em pó"),
                           QStringLiteral("## Cobertura"), QStringLiteral("chocolate granulado")}));
    EXPECT_EQ(texts(b.instructions),
              QStringList({QStringLiteral("1. Leve ao fogo baixo mexendo sempre."),
                           QStringLiteral("2. Quando desgrudar do fundo, deixe esfriar e enrole.")}));
    EXPECT_EQ(read.recipes[1].yield, QStringLiteral("4 porções"));
    EXPECT_EQ(read.recipes[1].line, 20);
}

// German words and units, a DOS code page, a group heading, a continuation line, the
// typist's block left out, and a recipe without ingredients.
TEST(RezKonvReader, ReadsMealMasterInGermanWords)
{
    const Read read = readFile<RezKonvReader>(dataPath("import/rezkonv/receitas.rk"));
    ASSERT_EQ(read.recipes.size(), 2u);
    const ImportedRecipe &k = read.recipes[0];
    EXPECT_EQ(k.name, QStringLiteral("Käsespätzle"));
    EXPECT_EQ(k.categories, QStringList({QStringLiteral("Hauptgericht"), QStringLiteral("Allgäu")}));
    EXPECT_EQ(k.yield, QStringLiteral("4 Portionen"));
    EXPECT_EQ(texts(k.ingredients),
              QStringList({QStringLiteral("400 g Mehl"), QStringLiteral("4 Eier"),
                           QStringLiteral("200 g Bergkäse; gerieben oder Emmentaler"),
                           QStringLiteral("2 Zwiebeln"), QStringLiteral("## RÖSTZWIEBELN"),
                           QStringLiteral("2 EL Butterschmalz"), QStringLiteral("1 Prise Salz")}));
    EXPECT_EQ(texts(k.instructions),
              QStringList({QStringLiteral("Mehl, Eier und etwas Wasser zu einem zähen Teig "
                                          "schlagen."),
                           QStringLiteral("Den Teig durch die Spätzlepresse ins kochende "
                                          "Salzwasser drücken und abwechselnd mit dem Käse in "
                                          "eine Schüssel schichten.")}));
    EXPECT_EQ(read.recipes[1].name, QStringLiteral("Pfefferminztee"));
    EXPECT_TRUE(read.recipes[1].ingredients.empty());
    EXPECT_EQ(texts(read.recipes[1].instructions),
              QStringList({QStringLiteral("Blätter mit heißem Wasser übergießen und fünf Minuten "
                                          "ziehen lassen.")}));
}

// What breaks the text readers' input: a file cut inside a recipe keeps what it has, a
// header without a title is skipped, binary bytes and files without the format's header
// are refused with a message.
TEST(TextRecipeReaders, BrokenInput)
{
    const Read cut = readText<NowYoureCookingReader>(
        "@@@@@ Now You're Cooking! Export Format\r\n\r\nPudim\r\n\r\nDoces\r\n\r\n1 lata leite");
    ASSERT_EQ(cut.recipes.size(), 1u);
    EXPECT_EQ(texts(cut.recipes[0].ingredients), QStringList({QStringLiteral("1 lata leite")}));

    const Read untitled = readText<MasterCookTextReader>(
        "*  Exported from  MasterCook  *\r\n\r\n*  Exported from  MasterCook  *\r\n\r\nPudim\r\n");
    ASSERT_EQ(untitled.recipes.size(), 1u);
    EXPECT_EQ(untitled.summary.skipped, 1);
    ASSERT_FALSE(untitled.summary.problems.empty());
    EXPECT_EQ(untitled.summary.problems[0].line, 1);

    const Read binary = readText<RezKonvReader>(std::string_view("\x00\x01\x02=====\x00", 8));
    EXPECT_FALSE(binary.summary.readable);

    const Read none = readText<MasterCookTextReader>("Só uma carta da vovó.\r\n");
    EXPECT_TRUE(none.recipes.empty());
    EXPECT_EQ(none.summary.error, QStringLiteral("nenhuma receita no formato MasterCook"));

    const Read longLine = readText<RezKonvReader>(
        "=====REZKONV-Rezept\r\n Titel: Longa\r\n" + std::string(70'000, 'x') + "\r\n=====\r\n");
    EXPECT_TRUE(longLine.recipes.empty());
    EXPECT_EQ(longLine.summary.skipped, 1);
}

// A sink that answers false stops the reading at that recipe: the next one in the file is
// neither handed over nor counted.
TEST(TextRecipeReaders, SinkStopsTheReading)
{
    const auto stopAtFirst = [](auto reader, const char *file) {
        int seen = 0;
        const ReadSummary s = reader.read(dataPath(file), [&](ImportedRecipe &&) {
            ++seen;
            return false;
        });
        EXPECT_EQ(seen, 1) << file;
        EXPECT_EQ(s.found, 1) << file;
        EXPECT_TRUE(s.cancelled) << file;
    };
    stopAtFirst(MasterCookTextReader(), "import/mastercook/receitas.mxp");
    stopAtFirst(NowYoureCookingReader(), "import/nowyourecooking/receitas.txt");
}

// Categories in MasterCook's columns: parted by runs of blanks, by a tab, or by the column
// alone when a name fills its column; on the line of the field and on the lines after it.
TEST(MasterCookTextReader, SeveralCategoriesOnALine)
{
    const std::vector<std::pair<std::string, QStringList>> cases = {
        {"Categories    : Dessert  Cakes\r\n", {"Dessert", "Cakes"}},
        {"Categories    : Doces                            Festas\r\n"
         "                Natal\r\n",
         {"Doces", "Festas", "Natal"}},
        {"Categories    : Dessert\tCakes\r\n", {"Dessert", "Cakes"}},
        {"Categories    : Sobremesas geladas de festas    Bolos\r\n",
         {"Sobremesas geladas de festas", "Bolos"}},
        {"Categories    : Sobremesas geladas para festa SJ Bolos de milho\r\n",
         {"Sobremesas geladas para festa SJ", "Bolos de milho"}},
        {"Categories    : Pratos Principais\r\n", {"Pratos Principais"}},
    };
    for (const auto &[categories, expected] : cases) {
        SCOPED_TRACE(categories);
        const Read read = readText<MasterCookTextReader>(
            "*  Exported from  MasterCook  *\r\n\r\n                 Pudim\r\n\r\n"
            "Recipe By     : \r\n"
            + categories + "\r\nBata tudo.\r\n");
        ASSERT_EQ(read.recipes.size(), 1u);
        EXPECT_EQ(read.recipes[0].categories, expected);
    }
}

// Exports name the program with a typographic apostrophe (Windows-1252 0x92), or without
// the blank after the at signs: still the format's header.
TEST(NowYoureCookingReader, HeadersAsTheProgramWroteThem)
{
    for (const char *header : {"@@@@@ Now You're Cooking! Export Format",
                               "@@@@@ Now You\x92re Cooking! Export Format",
                               "@@@@@Now You're Cooking! v4 Export"}) {
        SCOPED_TRACE(header);
        const Read read = readText<NowYoureCookingReader>(
            std::string(header) + "\r\n\r\nCuscuz\r\n\r\nSalgados\r\n\r\n2 xicaras farinha\r\n"
                                  "\r\nCozinhe no vapor.\r\n\r\nYield: 6 porcoes\r\n");
        ASSERT_EQ(read.recipes.size(), 1u);
        EXPECT_EQ(read.recipes[0].name, QStringLiteral("Cuscuz"));
        EXPECT_EQ(read.recipes[0].categories, QStringList({QStringLiteral("Salgados")}));
    }
}

// The program's own layout: the header once, the next recipe after at signs alone, "none"
// for no categories, dashed group headings, and the nutrition links left out.
TEST(NowYoureCookingReader, RecipesPartedByAtSignsWithTheProgramsLines)
{
    const Read read = readText<NowYoureCookingReader>(
        "@@@@@ Now You're Cooking! Export Format\r\n\r\nTorta de Maçã\r\n\r\nnone\r\n\r\n"
        "-----MASSA-----\r\n2 xícaras farinha\r\n-----RECHEIO-----\r\n3 maçãs\r\n\r\n"
        "Misture a massa.\r\n\r\nAsse por 40 minutos.\r\n\r\nContributor: Dona Lurdes\r\n"
        "Yield:  8 fatias\r\nPreparation Time: 01:10\r\n\r\n"
        " NYC Nutrilink: N5504^19335,N1767^09004\r\n NYC Nutrilink: N182^02010\r\n\r\n"
        "** Exported from Now You're Cooking! v5.59 **\r\n\r\n@@@@@\r\n\r\nSuco de Uva\r\n\r\n"
        "bebidas, sucos\r\n\r\n1 kg uvas\r\n\r\nBata e coe.\r\n");
    ASSERT_EQ(read.recipes.size(), 2u);
    const ImportedRecipe &torta = read.recipes[0];
    EXPECT_EQ(torta.name, QStringLiteral("Torta de Maçã"));
    EXPECT_TRUE(torta.categories.isEmpty());
    EXPECT_EQ(texts(torta.ingredients),
              QStringList({QStringLiteral("## MASSA"), QStringLiteral("2 xícaras farinha"),
                           QStringLiteral("## RECHEIO"), QStringLiteral("3 maçãs")}));
    EXPECT_EQ(texts(torta.instructions),
              QStringList({QStringLiteral("Misture a massa."),
                           QStringLiteral("Asse por 40 minutos."),
                           QStringLiteral("Contributor: Dona Lurdes")}));
    EXPECT_EQ(torta.yield, QStringLiteral("8 fatias"));
    EXPECT_EQ(torta.totalMinutes, 70);
    EXPECT_EQ(read.recipes[1].name, QStringLiteral("Suco de Uva"));
    EXPECT_EQ(read.recipes[1].categories,
              QStringList({QStringLiteral("bebidas"), QStringLiteral("sucos")}));
    EXPECT_EQ(texts(read.recipes[1].instructions), QStringList({QStringLiteral("Bata e coe.")}));
}
