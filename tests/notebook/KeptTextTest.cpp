#include "notebook/KeptText.h"

#include "support/NamedCase.h"

#include "text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

using testsupport::PrintTo;

struct UnkeepableCase
{
    const char *name;
    QString typed;
    QString lost;
};

const UnkeepableCase unkeepableCases[] = {
    {"nominal_portuguese_kept", QString::fromUtf8("Açorda à moda — “já” € œ"), {}},
    {"nominal_question_mark_kept", QStringLiteral("Doces?"), {}},
    {"robust_chinese", QString::fromUtf8("宫保鸡丁"), QString::fromUtf8("宫保鸡丁")},
    {"robust_emoji_once", QString::fromUtf8("Bolo 🍰 e 🍰 ã"), QString::fromUtf8("🍰")},
    {"robust_lone_surrogate", QString(QChar(0xD83C)) + QStringLiteral("x"), QString(QChar(0xFFFD))},
    {"robust_bytes_that_were_no_utf8",
     QString::fromUtf8("a\xFF"
                       "b"),
     QString(QChar(0xFFFD))},
};

class Unkeepable : public ::testing::TestWithParam<UnkeepableCase>
{
};
INSTANTIATE_TEST_SUITE_P(KeptText, Unkeepable, ::testing::ValuesIn(unkeepableCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(Unkeepable, NamesWhatWindows1252CannotHold)
{
    EXPECT_EQ(notebook::unkeepableCharacters(GetParam().typed), GetParam().lost);
    const QString refusal =
        notebook::unkeepableRefusal(GetParam().typed, notebook::TypedKind::RecipeName);
    EXPECT_EQ(refusal.isEmpty(), GetParam().lost.isEmpty());
    if (!refusal.isEmpty()) {
        EXPECT_TRUE(refusal.contains(GetParam().lost)) << refusal.toStdString();
        EXPECT_TRUE(notebook::unkeepableRefusal(GetParam().typed, notebook::TypedKind::Category)
                        .startsWith(QStringLiteral("Categoria inválida")));
    }
}

TEST(KeptText, ControlCharactersAndBlanks)
{
    // Blanks Windows-1252 cannot hold make an empty name, not a list of invisible characters.
    const QString emSpaces = QString::fromUtf8("\u2003\u3000\u00A0");
    EXPECT_TRUE(notebook::unkeepableRefusal(emSpaces, notebook::TypedKind::RecipeName)
                    .startsWith(QStringLiteral("[Nome da receita não preenchido]")));
    EXPECT_TRUE(notebook::unkeepableRefusal(emSpaces, notebook::TypedKind::Category)
                    .contains(QStringLiteral("começa com uma letra")));
    EXPECT_TRUE(notebook::hasControlCharacter("a\tb"));
    EXPECT_TRUE(notebook::hasControlCharacter("\x1B"));
    EXPECT_TRUE(notebook::hasControlCharacter("\x7F"));
    EXPECT_TRUE(notebook::hasControlCharacter("\x81")); // undefined in Windows-1252
    EXPECT_FALSE(notebook::hasControlCharacter(text::utf8ToCp1252("Pão € “x” Ÿ")));
    EXPECT_TRUE(notebook::onlyBlanks(""));
    EXPECT_TRUE(notebook::onlyBlanks("\xA0 \xA0\t"));
    EXPECT_FALSE(notebook::onlyBlanks("\xA0"
                                      "a"));
}

} // namespace
