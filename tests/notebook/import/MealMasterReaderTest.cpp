#include "notebook/import/MealMasterReader.h"

#include "support/CollectedRecipes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace notebook::import;
using namespace Qt::StringLiterals;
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
    // Down the first column, then down the second.
    EXPECT_EQ(texts(bolo.ingredients),
              QStringList({QStringLiteral("3 c leite"), QStringLiteral("2 c açúcar"),
                           QStringLiteral("3 ovos"), QStringLiteral("1 tb fermento em pó químico"),
                           QStringLiteral("1 1/2 c fubá"),
                           QStringLiteral("0.5 c queijo parmesão ralado, de boa qualidade"),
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

QStringList list(std::initializer_list<const char16_t *> items)
{
    QStringList out;
    for (const char16_t *item : items) {
        out << QString::fromUtf16(item);
    }
    return out;
}

// One recipe of a fixture file as it must be read.
struct RecipeCase
{
    std::string name;
    const char *file;
    std::size_t index;
    QString title;
    QStringList categories;
    QString yield;
    QStringList ingredients; // a group heading as "## text"
    QStringList instructions;
};

std::vector<RecipeCase> recipeCases()
{
    return {
        // Headers and end lines of other programs; text before, between and after.
        {"nominal_exported_by_header_framed_in_dashes", "cabecalhos.mmf", 0,
         u"Torta de frango de liquidificador"_s, list({u"Tortas", u"Salgados"}), u"10 fatias"_s,
         list({u"## MASSA", u"3 ovos", u"2 c leite", u"1 c farinha de trigo", u"## RECHEIO",
               u"2 c frango cozido e desfiado", u"1 cn milho verde"}),
         list({u"Bata a massa no liquidificador. Espalhe metade na fôrma, cubra com o recheio e "
               u"com o resto da massa. Asse por 40 minutos."})},
        {"nominal_export_format_header_closed_by_dashes", "cabecalhos.mmf", 1, u"Cocada de forno"_s,
         list({u"Doces"}), u"24 unidades"_s,
         list({u"200 g coco ralado", u"1 cn leite condensado", u"2 gemas"}),
         list({u"Misture tudo e asse em assadeira untada até dourar."})},
        {"nominal_dashed_header_closed_by_mmmmm", "cabecalhos.mmf", 2, u"Apple crumble"_s,
         list({u"Desserts", u"English"}), u"6 servings"_s,
         list({u"4 lg apples, peeled and sliced", u"1/2 c brown sugar", u"100 g cold butter"}),
         list({u"Rub the butter into the sugar and scatter over the apples. Bake until golden."})},
        {"nominal_mmmmm_header_closed_by_dashes", "cabecalhos.mmf", 3, u"Brigadeiro"_s,
         list({u"Doces", u"Festa"}), u"30"_s,
         list({u"1 cn leite condensado", u"1 tb manteiga", u"3 tb chocolate em pó", u"## COBERTURA",
               u"1 c chocolate granulado"}),
         list({u"Cozinhe mexendo até desgrudar do fundo da panela."})},
        {"nominal_closed_by_the_file_end",
         "cabecalhos.mmf",
         4,
         u"Pão de minuto"_s,
         {},
         u"12"_s,
         list({u"2 c farinha de trigo", u"1 tb fermento em pó"}),
         list({u"Misture, modele e asse por 15 minutos."})},
        // Two columns from the 41st character, read down each; continuations in either
        // column and in the amount column; an indented heading; every kind of amount.
        {"nominal_two_columns_and_continuations", "colunas.mmf", 0, u"Feijoada de domingo"_s,
         list({u"Carnes", u"Brasileira"}), u"8 porções"_s,
         list({u"1 kg feijão preto", u"1 1/2 lb costelinha de porco", u"louro",
               u"3 dentes de alho amassados", u"1/2 c cebola picada",
               u"1 ts pimenta-do-reino moída na hora, ou mais, a gosto de quem vai comer a "
               u"feijoada",
               u"500 g carne-seca", u"0.5 kg paio em rodelas grossas", u"1,5 l água", u"2 T azeite",
               u"1 pn sal", u"## MOLHO", u"2 TB vinagre", u"1 md cebola ralada fina"}),
         list({u"## PREPARO",
               u"Deixe o feijão e as carnes de molho na véspera, trocando a água. Cozinhe tudo "
               u"junto em fogo baixo por três horas.",
               u"## MOLHO", u"Misture o vinagre e a cebola e sirva à parte."})},
        {"nominal_second_column_continuing_the_first", "colunas.mmf", 1, u"Lemon curd"_s,
         list({u"Preserves"}), u"2 jars"_s,
         list({u"4 ea lemons, juice and zest", u"200 g sugar",
               u"100 g butter, cut into small cubes", u"3 eggs", u"1 pn salt", u"## FOR THE JARS",
               u"2 jam jars, washed", u"1 ga boiling water, to sterilise them",
               u"1 sl lemon peel"}),
         list({u"Whisk everything in a bowl set over simmering water until thick, about 10 "
               u"minutes. Pour into the jars.",
               u"Keeps two weeks in the fridge."})},
        // Tabs, the DOS paragraph sign 0x14, an end-of-file mark, no-break spaces.
        {"robust_tabs_and_control_characters", "dos.mmf", 0, u"Cuscuz paulista"_s,
         list({u"Salgados"}), u"6"_s,
         list({u"1 c farinha de milho flocada", u"2 tb azeite", u"1 1/2 c caldo de galinha",
               u"3 tomates picados", u"sal a gosto"}),
         list({u"Refogue o tomate no azeite junte o caldo e a farinha aos poucos.",
               u"Aperte na fôrma e desenforme morno."})},
        {"robust_utf8_columns_padded_by_bytes", "colunas_utf8.mmf", 0, u"Pavê de maracujá"_s,
         list({u"Doces"}), u"10 porções"_s,
         list({u"1 cn creme de leite", u"1/2 c suco de maracujá", u"2 tb açúcar",
               u"1 cn leite condensado", u"200 g biscoito maisena", u"Raspas de limão"}),
         list({u"Bata o creme, o leite condensado e o suco. Alterne camadas de creme e "
               u"biscoito e leve à geladeira."})},
        {"robust_end_of_file_mark_after_the_last_recipe",
         "dos.mmf",
         1,
         u"Mingau de aveia"_s,
         {},
         {},
         list({u"2 c leite", u"4 tb aveia", u"1 c água"}),
         list({u"Cozinhe mexendo por cinco minutos."})},
    };
}

void PrintTo(const RecipeCase &c, std::ostream *os)
{
    *os << c.name;
}

class MealMasterRecipe : public ::testing::TestWithParam<RecipeCase>
{
};
INSTANTIATE_TEST_SUITE_P(Import, MealMasterRecipe, ::testing::ValuesIn(recipeCases()),
                         [](const auto &info) { return info.param.name; });

TEST_P(MealMasterRecipe, ReadAsWritten)
{
    const RecipeCase &c = GetParam();
    ReadSummary summary;
    const auto recipes = readAll(dataPath(std::string("import/mealmaster/") + c.file), &summary);
    EXPECT_TRUE(summary.readable) << summary.error.toStdString();
    ASSERT_GT(recipes.size(), c.index);
    const ImportedRecipe &r = recipes[c.index];
    EXPECT_EQ(r.name, c.title);
    EXPECT_EQ(r.categories, c.categories);
    EXPECT_EQ(r.yield, c.yield);
    EXPECT_EQ(texts(r.ingredients), c.ingredients);
    EXPECT_EQ(texts(r.instructions), c.instructions);
}

// Every recipe of each file, and nothing from the text around them.
TEST(MealMasterReader, FilesOfOtherProgramsAreReadWhole)
{
    const std::pair<const char *, int> files[] = {
        {"cabecalhos.mmf", 5}, {"colunas.mmf", 2}, {"dos.mmf", 2}, {"colunas_utf8.mmf", 1}};
    for (const auto &[file, count] : files) {
        SCOPED_TRACE(file);
        ReadSummary summary;
        const auto recipes = readAll(dataPath(std::string("import/mealmaster/") + file), &summary);
        EXPECT_EQ(recipes.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(summary.found, count);
        EXPECT_EQ(summary.skipped, 0);
        EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    }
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
