#include "store/TStringTokenizer.h"
#include "support/NamedCase.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

struct TokenCase
{
    const char *name;
    std::string_view text;
    std::vector<std::string> tokens;
};

const TokenCase tokenCases[] = {
    {"nominal_recipe_line", "[recName];Bolo;", {"[recName]", "Bolo", ""}},
    {"nominal_blanks_kept", " a ; b ", {" a ", " b "}},
    {"nominal_no_separator", "abc", {"abc"}},
    {"robust_empty", "", {""}},
    {"robust_only_separators", ";;", {"", "", ""}},
};

class Tokenizer : public ::testing::TestWithParam<TokenCase>
{
};
INSTANTIATE_TEST_SUITE_P(Store, Tokenizer, ::testing::ValuesIn(tokenCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Tokenizer, SplitsIntoSeparatorsPlusOneTokens)
{
    store::TStringTokenizer tokenizer(GetParam().text, ';');
    ASSERT_EQ(tokenizer.countTokens(), static_cast<int>(GetParam().tokens.size()));
    for (const auto &expected : GetParam().tokens) {
        EXPECT_EQ(tokenizer.nextToken(), expected);
    }
    // Past the end every call answers the empty string, and the count does not change.
    EXPECT_EQ(tokenizer.nextToken(), "");
    EXPECT_EQ(tokenizer.nextToken(), "");
    EXPECT_EQ(tokenizer.countTokens(), static_cast<int>(GetParam().tokens.size()));
}

TEST(FieldView, AgreesWithTheTokenizer)
{
    for (std::string_view line : {"[OBJ];[IMAGE];a.jpg;0;0;real;real;", ";;", "", "x"}) {
        store::TStringTokenizer tokenizer(line, ';');
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(store::fieldView(line, k), tokenizer.nextToken()) << line << " field " << k;
        }
    }
}

} // namespace
