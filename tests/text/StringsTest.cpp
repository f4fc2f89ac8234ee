#include "text/Strings.h"
#include "support/NamedCase.h"
#include "support/TextBytes.h"
#include "text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using testsupport::cp1252;

using testsupport::PrintTo;

struct ExtensionCase
{
    const char *name;
    std::string_view file;
    std::string_view extension;
};

constexpr ExtensionCase extensionCases[] = {
    {"nominal_rtf", "receita.rtf", "rtf"},
    {"nominal_last_dot_wins", "a.tar.gz", "gz"},
    {"nominal_trailing_dot_gives_empty", "receita.", ""},
    {"nominal_dot_in_folder_counts", "c:\\pasta.v2\\receita", "v2\\receita"},
    {"robust_no_dot", "receita", ".erro"},
    {"robust_only_leading_dot", ".bkr", ".erro"},
    {"robust_empty", "", ".erro"},
    {"robust_single_dot", ".", ".erro"},
};

class Extension : public ::testing::TestWithParam<ExtensionCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, Extension, ::testing::ValuesIn(extensionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Extension, IsTheTextAfterTheLastDot)
{
    EXPECT_EQ(text::getFileExtension(GetParam().file), GetParam().extension);
}

TEST(Strings, EnsureExtensionAppendsUnlessExactlyPresent)
{
    EXPECT_EQ(text::ensureExtension("receita.txt", "txt"), "receita.txt");
    EXPECT_EQ(text::ensureExtension("receita.txt", "rtf"), "receita.txt.rtf");
    EXPECT_EQ(text::ensureExtension("backup", "bkr"), "backup.bkr");
    EXPECT_EQ(text::ensureExtension("backup.BKR", "bkr"), "backup.BKR.bkr");
    EXPECT_EQ(text::ensureExtension("pagina.HTML", "html"), "pagina.HTML.html");
}

TEST(Strings, GetFieldSplitsAtEverySeparator)
{
    EXPECT_EQ(text::getField(1, "a#b#c", '#'), "b");
    EXPECT_EQ(text::getField(1, "a##c", '#'), "");
    EXPECT_EQ(text::getField(2, "a##c", '#'), "c");
    EXPECT_EQ(text::getField(0, "abc", '#'), "abc");
    EXPECT_EQ(text::getField(5, "a#b", '#'), "");
}

struct CapitalizeCase
{
    const char *name;
    std::string_view in;
    std::string_view out;
};

constexpr CapitalizeCase capitalizeCases[] = {
    {"nominal_short_inner_word", "bolo de mel", "Bolo de Mel"},
    {"nominal_upper_input", "PUDIM", "Pudim"},
    {"nominal_accents", "pão de ló", "Pão de Ló"},
    {"nominal_first_short_word_capitalised", "pé de moleque", "Pé de Moleque"},
    {"nominal_last_short_word_capitalised", "arroz com ovo", "Arroz com Ovo"},
    {"nominal_long_inner_word", "torta de frango assado", "Torta de Frango Assado"},
    {"robust_empty", "", ""},
    {"robust_surrounding_blanks", "  sopa  ", "Sopa"},
};

class Capitalize : public ::testing::TestWithParam<CapitalizeCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, Capitalize, ::testing::ValuesIn(capitalizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Capitalize, TitleCasesKeepingShortInnerWordsSmall)
{
    EXPECT_EQ(text::capitalizeWords(cp1252(GetParam().in)), cp1252(GetParam().out));
}

TEST(Strings, StripAccentsFoldsOnlyTheTabledLetters)
{
    EXPECT_EQ(text::stripAccents(cp1252("Pão de Açúcar")), "Pao de Acucar");
    EXPECT_EQ(text::stripAccents(cp1252("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ")), "AAAAACEEEEIIIINOOOOOUUUU");
    EXPECT_EQ(text::stripAccents(cp1252("àáâãäçèéêëìíîïñòóôõöùúûü")), "aaaaaceeeeiiiinooooouuuu");
    const std::string untouched = cp1252("ÅÆØÝßåæøýÿ×÷");
    EXPECT_EQ(text::stripAccents(untouched), untouched);
}

TEST(Strings, RemovalsAndReplacement)
{
    EXPECT_EQ(text::removeLineBreaks("linha\r\noutra\r\n"), "linhaoutra");
    EXPECT_EQ(text::removeSpaces(" a b  c "), "abc");
    EXPECT_EQ(text::replaceAll("aXbXXc", "X", "--"), "a--b----c");
    EXPECT_EQ(text::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(text::replaceAll("Case case", "case", "x"), "Case x");
    EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
}

struct IntCase
{
    const char *name;
    std::string_view in;
    std::optional<std::int32_t> out;
};

const IntCase intCases[] = {
    {"nominal_plain", "120", 120},
    {"nominal_negative", "-5", -5},
    {"nominal_leading_blank", " 7", 7},
    {"nominal_min", "-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"robust_empty", "", std::nullopt},
    {"robust_word", "pagewidth", std::nullopt},
    {"robust_trailing_blank", "7 ", std::nullopt},
    {"robust_overflow", "2147483648", std::nullopt},
    {"robust_huge", "99999999999999999999999", std::nullopt},
    {"robust_sign_only", "-", std::nullopt},
};

class ParseInt : public ::testing::TestWithParam<IntCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, ParseInt, ::testing::ValuesIn(intCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(ParseInt, ReadsDecimalOrReportsNoNumber)
{
    EXPECT_EQ(text::parseInt(GetParam().in), GetParam().out);
}

} // namespace
