#include "notebook/import/MealMasterReader.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace notebook::import;
using testsupport::dataPath;
using testsupport::texts;

namespace {

std::vector<ImportedRecipe> readAll(const std::filesystem::path &file,
                                    ReadSummary *summary = nullptr)
{
    testsupport::CollectedRecipes read;
    read.summary = MealMasterReader().read(file, read.sink());
    if (summary != nullptr) {
        *summary = read.summary;
    }
    return read.recipes;
}

std::vector<ImportedRecipe> readText(std::string_view bytes, ReadSummary *summary = nullptr)
{
    testsupport::CollectedRecipes read;
    read.summary = MealMasterReader::readBytes(bytes, QStringLiteral("teste.mmf"), read.sink());
    if (summary != nullptr) {
        *summary = read.summary;
    }
    return read.recipes;
}

} // namespace

// Both header styles in one file: two-column ingredients with continuations in either
// column, fractions and decimals, group headings of both kinds, and method lines that only
// look like a header field or an ingredient.
TEST(MealMasterReader, ReadsBothHeaderStylesWithColumnsGroupsAndMethod)
{
    ReadSummary summary;
    const auto recipes = readAll(dataPath("import/mealmaster/dois_formatos.mmf"), &summary);
    ASSERT_EQ(recipes.size(), 2u);
    EXPECT_EQ(summary.found, 2);
    EXPECT_EQ(summary.skipped, 0);

    const ImportedRecipe &bolo = recipes[0];
    EXPECT_EQ(bolo.name, QStringLiteral("bolo de fubá cremoso"));
    EXPECT_EQ(bolo.categories, QStringList({QStringLiteral("Bolos"), QStringLiteral("Doces"),
                                            QStringLiteral("lanches")}));
    EXPECT_EQ(bolo.yield, QStringLiteral("12 pedaços"));
    EXPECT_EQ(bolo.totalMinutes, -1);
    EXPECT_EQ(bolo.line, 3);
    EXPECT_EQ(texts(bolo.ingredients),
              QStringList({QStringLiteral("3 c leite"), QStringLiteral("1 1/2 c fubá"),
                           QStringLiteral("2 c açúcar"),
                           QStringLiteral("0.5 c queijo parmesão ralado, de boa qualidade"),
                           QStringLiteral("3 ovos"), QStringLiteral("1 tb fermento em pó químico"),
                           QStringLiteral("## CALDA"), QStringLiteral("1/2 c goiabada derretida"),
                           QStringLiteral("2 tb água")}));
    EXPECT_EQ(texts(bolo.instructions),
              QStringList({QStringLiteral("Bata no liquidificador o leite, os ovos, o açúcar e o "
                                          "fubá por três minutos. Junte o queijo e o fermento."),
                           QStringLiteral("Asse em forno médio por 40 minutos. Yield: o bolo fica "
                                          "com uma camada de creme no meio. 2 c de calda só se "
                                          "quiser")}));

    const ImportedRecipe &pastel = recipes[1];
    EXPECT_EQ(pastel.name, QStringLiteral("Pastel de forno"));
    EXPECT_EQ(pastel.categories, QStringList({QStringLiteral("Salgados")}));
    EXPECT_EQ(pastel.yield, QStringLiteral("20"));
    EXPECT_EQ(
        texts(pastel.ingredients),
        QStringList({QStringLiteral("500 g farinha de trigo"), QStringLiteral("200 ml leite morno"),
                     QStringLiteral("## RECHEIO"), QStringLiteral("300 g carne moída"),
                     QStringLiteral("1 cebola picada")}));
    EXPECT_EQ(texts(pastel.instructions),
              QStringList({QStringLiteral("Abra a massa, recheie e feche os pastéis. Title: isto "
                                          "é texto do modo de preparo")}));
}

TEST(MealMasterReader, LastRecipeWithoutEndMarkerIsRead)
{
    const auto recipes = readAll(dataPath("import/mealmaster/sem_marcador_final.mmf"));
    ASSERT_EQ(recipes.size(), 2u);
    EXPECT_EQ(recipes[0].name, QStringLiteral("Pudim de leite"));
    EXPECT_EQ(texts(recipes[0].ingredients),
              QStringList({QStringLiteral("1 cn leite condensado"), QStringLiteral("3 ovos")}));
    EXPECT_EQ(recipes[1].name, QStringLiteral("Quindim"));
    EXPECT_EQ(texts(recipes[1].ingredients), QStringList({QStringLiteral("12 gemas")}));
    EXPECT_EQ(texts(recipes[1].instructions), QStringList({QStringLiteral("Misture e asse.")}));
}

struct CharsetCase
{
    const char *name;
    const char *file;
    const char16_t *expected;
};
const CharsetCase charsetCases[] = {
    {"nominal_latin1", "canjica_latin1.mmf", u"Ótimo em São João: a canjica não vai ao forno."},
    {"nominal_cp850", "canjica_cp850.mmf", u"Ótimo em São João: a canjica não vai ao forno."},
    {"nominal_cp437", "canjica_cp437.mmf", u"Otimo em Sao Joao: a canjica nao vai ao forno."},
};
class MealMasterCharset : public ::testing::TestWithParam<CharsetCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, MealMasterCharset, ::testing::ValuesIn(charsetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(MealMasterCharset, ChosenByContent)
{
    const auto recipes = readAll(dataPath(std::string("import/mealmaster/") + GetParam().file));
    ASSERT_EQ(recipes.size(), 1u);
    ASSERT_EQ(recipes[0].instructions.size(), 1u);
    EXPECT_TRUE(recipes[0].instructions[0].text.endsWith(QString::fromUtf16(GetParam().expected)))
        << (recipes[0].instructions[0].text).toStdString();
    EXPECT_TRUE(recipes[0].instructions[0].text.contains(QStringLiteral("até ficar macio")));
    EXPECT_EQ(recipes[0].categories.value(1), QStringLiteral("Festa junina"));
}

TEST(MealMasterReader, Utf8FileIsReadAsUtf8)
{
    const auto recipes = readText("MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                                  "      Title: Pão de queijo\n\n"
                                  "      2 c  polvilho azedo\n\n  Misture e asse.\nMMMMM\n");
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].name, QStringLiteral("Pão de queijo"));
}

// Broken input: each gives a clear account and never stops the reading of what follows.
TEST(MealMasterReader, BadInputIsReportedAndTheRestRead)
{
    const std::string header = "MMMMM----- Recipe via Meal-Master (tm) v8.05\n";
    {
        ReadSummary s;
        static const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0";
        const auto recipes = readText(std::string(png, sizeof png - 1), &s);
        EXPECT_TRUE(recipes.empty());
        EXPECT_FALSE(s.readable);
        EXPECT_EQ(s.error, QStringLiteral("não é um arquivo de texto (contém bytes binários)"));
    }
    {
        ReadSummary s;
        readText("Apenas uma lista de compras.\nArroz\nFeijão\n", &s);
        EXPECT_TRUE(s.readable);
        EXPECT_EQ(s.found, 0);
        EXPECT_EQ(s.error, QStringLiteral("nenhuma receita no formato MealMaster"));
    }
    {
        // cut in the header: no title, so nothing to import
        ReadSummary s;
        readText(header + "  Categ", &s);
        EXPECT_EQ(s.found, 0);
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].line, 1);
        EXPECT_EQ(s.problems[0].reason, QStringLiteral("receita sem título"));
    }
    {
        // a 1 MB ingredient line: that recipe is skipped, the next one read
        ReadSummary s;
        const std::string huge = "      1 c  " + std::string(1024 * 1024, 'a') + "\n";
        const auto recipes = readText(header + "      Title: Enorme\n\n" + huge + "MMMMM\n" + header
                                          + "      Title: Normal\n\n      1 c  arroz\nMMMMM\n",
                                      &s);
        ASSERT_EQ(recipes.size(), 1u);
        EXPECT_EQ(recipes[0].name, QStringLiteral("Normal"));
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].line, 1);
        EXPECT_TRUE(s.problems[0].reason.contains(QStringLiteral("longa demais")));
    }
}

TEST(MealMasterReader, ManyBrokenRecipesKeepTheReportBounded)
{
    std::string bytes;
    for (int i = 0; i < 50'000; ++i) {
        bytes += "MMMMM----- Recipe via Meal-Master (tm) v8.05\n";
    }
    ReadSummary s;
    readText(bytes, &s);
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.skipped, 50'000);
    EXPECT_EQ(s.problems.size(), ReadSummary::maxProblems);
}

TEST(MealMasterReader, SinkStopsTheReading)
{
    int seen = 0;
    const ReadSummary s = MealMasterReader().read(dataPath("import/mealmaster/dois_formatos.mmf"),
                                                  [&](ImportedRecipe &&) {
                                                      ++seen;
                                                      return false;
                                                  });
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(s.cancelled);
}

TEST(MealMasterReader, MissingFileIsUnreadable)
{
    testsupport::TempDir dir;
    const ReadSummary s =
        MealMasterReader().read(dir / "nada.mmf", [](ImportedRecipe &&) { return true; });
    EXPECT_FALSE(s.readable);
    EXPECT_TRUE(s.error.startsWith(QStringLiteral("não pôde ser lido: ")))
        << (s.error).toStdString();
}

// A heading in the method opens a section of steps, unless measured ingredients follow it:
// then it is another ingredient group, as recipes in several parts are written.
TEST(MealMasterReader, HeadingInTheMethod)
{
    const auto recipes = readText("MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                                  "      Title: Torta de palmito\n\n"
                                  "      2 c  farinha de trigo\n\n"
                                  "  Faça a massa e forre a fôrma.\n\n"
                                  "MMMMM---------RECHEIO---------\n"
                                  "    300 g  palmito picado\n\n"
                                  "  Refogue o palmito.\n\n"
                                  "MMMMM---------MONTAGEM---------\n"
                                  "  Recheie e asse por 40 minutos.\n"
                                  "MMMMM\n");
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(texts(recipes[0].ingredients),
              QStringList({QStringLiteral("2 c farinha de trigo"), QStringLiteral("## RECHEIO"),
                           QStringLiteral("300 g palmito picado")}));
    EXPECT_EQ(texts(recipes[0].instructions),
              QStringList({QStringLiteral("Faça a massa e forre a fôrma."),
                           QStringLiteral("Refogue o palmito."), QStringLiteral("## MONTAGEM"),
                           QStringLiteral("Recheie e asse por 40 minutos.")}));
}
