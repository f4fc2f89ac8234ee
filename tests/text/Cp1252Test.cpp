#include "text/Cp1252.h"
#include "support/NamedCase.h"
#include "text/Lines.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

TEST(Cp1252, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string utf8 = text::cp1252ToUtf8(all);
    EXPECT_EQ(text::utf8ToCp1252(utf8), all);
}

struct ConversionCase
{
    const char *name;
    std::string_view cp1252;
    std::string_view utf8;
};

constexpr ConversionCase conversionCases[] = {
    {"nominal_accents",
     "P\xE3o de A\xE7\xFA"
     "car",
     "Pão de Açúcar"},
    {"nominal_euro_and_quotes", "\x80 \x93ok\x94", "€ “ok”"},
    {"nominal_ligature_oe", "\x8C\x9C", "Œœ"},
    {"nominal_undefined_byte_kept_as_c1", "\x81", "\xC2\x81"},
};

class Conversion : public ::testing::TestWithParam<ConversionCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, Conversion, ::testing::ValuesIn(conversionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Conversion, MapsBothWays)
{
    EXPECT_EQ(text::cp1252ToUtf8(GetParam().cp1252), GetParam().utf8);
    EXPECT_EQ(text::utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
}

struct Utf8Case
{
    const char *name;
    std::string_view utf8;
    std::string_view cp1252;
};

constexpr Utf8Case unmappableCases[] = {
    {"robust_outside_cp1252", "a\xE2\x86\x92z", "a?z"}, // →
    {"robust_emoji", "\xF0\x9F\x8D\xB0", "?"},          // a cake
    {"robust_truncated_sequence", "ab\xC3", "ab?"},     {"robust_lone_continuation", "\x80x", "?x"},
    {"robust_overlong_slash", "\xC0\xAF", "?"},         {"robust_surrogate", "\xED\xA0\x80", "?"},
};

class Unmappable : public ::testing::TestWithParam<Utf8Case>
{
};
INSTANTIATE_TEST_SUITE_P(Text, Unmappable, ::testing::ValuesIn(unmappableCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Unmappable, BecomesQuestionMarks)
{
    EXPECT_EQ(text::utf8ToCp1252(GetParam().utf8), GetParam().cp1252);
}

struct UnicodeTextCase
{
    const char *name;
    std::string_view bytes;
    std::string_view utf8;
};

using namespace std::string_view_literals;
constexpr UnicodeTextCase unicodeTextCases[] = {
    {"nominal_utf8_without_mark_kept", "Pão", "Pão"},
    {"nominal_utf8_mark_dropped", "\xEF\xBB\xBFPão", "Pão"},
    {"nominal_utf16_little_endian", "\xFF\xFEP\0\xE3\0o\0\r\0\n\0"sv, "Pão\r\n"},
    {"nominal_utf16_big_endian", "\xFE\xFF\0P\0\xE3\0o"sv, "Pão"},
    {"nominal_utf16_surrogate_pair", "\xFF\xFE\x3C\xD8\x70\xDF"sv, "\xF0\x9F\x8D\xB0"},
    {"robust_utf16_lone_high_surrogate", "\xFF\xFE\x3C\xD8x\0"sv, "\xEF\xBF\xBDx"},
    {"robust_utf16_odd_last_byte",
     "\xFF\xFE"
     "a\0b"sv,
     "a\xEF\xBF\xBD"},
    {"robust_mark_only", "\xFF\xFE", ""},
};

class UnicodeText : public ::testing::TestWithParam<UnicodeTextCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, UnicodeText, ::testing::ValuesIn(unicodeTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(UnicodeText, ReadsAsTheByteOrderMarkSays)
{
    EXPECT_EQ(text::unicodeTextToUtf8(GetParam().bytes), GetParam().utf8);
}

TEST(Cp1252, CaseMappingCoversLatinLetters)
{
    EXPECT_EQ(text::toLowerCp1252(text::utf8ToCp1252("ÁÇÃO ŸŠ×")), text::utf8ToCp1252("áção ÿš×"));
    EXPECT_EQ(text::toUpperCp1252(text::utf8ToCp1252("áção ÿšß")), text::utf8ToCp1252("ÁÇÃO ŸŠß"));
    EXPECT_TRUE(text::equalsIgnoreCase(text::utf8ToCp1252("Pães"), text::utf8ToCp1252("PÃES")));
    EXPECT_FALSE(text::equalsIgnoreCase(text::utf8ToCp1252("Paes"), text::utf8ToCp1252("Pães")));
}

struct LinesCase
{
    const char *name;
    std::string_view content;
    std::vector<std::string> lines;
};

const LinesCase linesCases[] = {
    {"nominal_crlf", "a\r\nb\r\n", {"a", "b"}},
    {"nominal_lf", "a\nb\n", {"a", "b"}},
    {"nominal_lone_cr", "a\rb\r", {"a", "b"}},
    {"nominal_mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"nominal_blank_lines_kept", "a\r\n\r\n\nb", {"a", "", "", "b"}},
    {"robust_empty", "", {}},
    {"robust_only_line_end", "\r\n", {""}},
    {"robust_cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
    {"robust_lf_cr", "a\n\rb", {"a", "", "b"}},
};

class Lines : public ::testing::TestWithParam<LinesCase>
{
};
INSTANTIATE_TEST_SUITE_P(Text, Lines, ::testing::ValuesIn(linesCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Lines, SplitAtCrLfCrOrLf)
{
    EXPECT_EQ(text::splitLines(GetParam().content), GetParam().lines);
}

TEST(Lines, WritingEndsEveryLineWithCrLf)
{
    EXPECT_EQ(text::joinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(text::joinLinesCrLf({}), "");
}

} // namespace
