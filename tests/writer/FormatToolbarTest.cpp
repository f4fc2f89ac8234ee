#include "writer/FormatToolbar.h"

#include "platform/widgets/RichEdit.h"
#include "richtext/CharAttributes.h"
#include "support/TempDir.h"
#include "support/TestServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The toolbar over a text control of its own, as the writer builds them while writing.
struct Toolbar
{
    Toolbar()
    {
        bar.fillFonts();
        bar.setWriting(true);
    }
    template <typename T>
    T *child(const char *name)
    {
        T *found = bar.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void caretAt(int position)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        edit.setTextCursor(cursor);
    }
    void typeSize(const char *size) { child<QLineEdit>("FontSize")->setText(QLatin1String(size)); }

    testsupport::TempDir dir;
    testsupport::TestServices ts{dir.path()};
    platform::RichEdit edit;
    writer::FormatToolbar bar{edit, ts.services()};
};

TEST(FormatToolbar, FollowsTheCaretAndActsOnTheSelection)
{
    Toolbar t;
    t.edit.setPlainText(QStringLiteral("simples\nformatado"));
    QTextCursor cursor(t.edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    t.edit.setTextCursor(cursor);
    t.edit.setSelectionBold(true);
    t.edit.setSelectionFamily(QStringLiteral("DejaVu Serif"));
    t.edit.setSelectionSize(14);
    t.edit.setParagraphAlignment(platform::RichEdit::Alignment::Center);
    t.edit.setBullets(true);
    t.caretAt(t.edit.document()->characterCount() - 3);
    EXPECT_TRUE(t.child<QToolButton>("BoldButton")->isChecked());
    EXPECT_TRUE(t.child<QToolButton>("CenterAlign")->isChecked());
    EXPECT_FALSE(t.child<QToolButton>("LeftAlign")->isChecked());
    EXPECT_TRUE(t.child<QToolButton>("BulletsButton")->isChecked());
    EXPECT_EQ(t.child<QLineEdit>("FontSize")->text(), QStringLiteral("14"));
    EXPECT_EQ(t.child<QComboBox>("FontName")->currentText(), QStringLiteral("DejaVu Serif"));
    t.caretAt(2);
    EXPECT_FALSE(t.child<QToolButton>("BoldButton")->isChecked());
    EXPECT_TRUE(t.child<QToolButton>("LeftAlign")->isChecked());
    EXPECT_FALSE(t.child<QToolButton>("BulletsButton")->isChecked());

    // The buttons act on the selection: italic on, then the word right-aligned.
    cursor.setPosition(1);
    cursor.select(QTextCursor::WordUnderCursor);
    t.edit.setTextCursor(cursor);
    t.child<QToolButton>("ItalicButton")->click();
    EXPECT_TRUE(t.edit.selectionAttributes().italic);
    EXPECT_FALSE(t.edit.selectionAttributes().bold);
    t.child<QToolButton>("RightAlign")->click();
    EXPECT_EQ(t.edit.paragraphAlignment(), platform::RichEdit::Alignment::Right);
    EXPECT_FALSE(t.child<QToolButton>("LeftAlign")->isChecked());

    // Enter in the font box puts the typed name in title form and applies it when installed.
    auto *fontName = t.child<QComboBox>("FontName");
    ASSERT_GE(fontName->findText(QStringLiteral("DejaVu Sans Mono")), 0);
    fontName->setEditText(QStringLiteral("dejavu sans mono"));
    QTest::keyClick(fontName->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(fontName->currentText(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(t.edit.selectionAttributes().family, QStringLiteral("DejaVu Sans Mono"));

    // A cancelled colour dialog gives the selection the colour the sample shows.
    t.ts.dialogs.colorNext(QColor(Qt::red));
    t.bar.panel_cor_da_fonteClick();
    EXPECT_EQ(richtext::colorFromValue(t.edit.selectionAttributes().color), QColor(Qt::red));
    t.caretAt(0);
    cursor.setPosition(9);
    cursor.select(QTextCursor::WordUnderCursor);
    t.edit.setTextCursor(cursor);
    t.ts.dialogs.colorNext(std::nullopt);
    t.bar.panel_cor_da_fonteClick();
    EXPECT_EQ(richtext::colorFromValue(t.edit.selectionAttributes().color), QColor(Qt::red));
    EXPECT_TRUE(t.ts.dialogs.messages().isEmpty());
}

struct SizeCase
{
    const char *name;
    const char *typed;
    const char *message; // empty: none
    const char *boxAfter;
    int points; // of the selection afterwards
};

const SizeCase sizeCases[] = {
    {"nominal_fourteen", "14", "", "14", 14},
    {"nominal_three_without_message", "3", "", "3", 3},
    {"nominal_above_hundred", "250", "Tamanho de fonte acima 100", "100", 100},
    {"nominal_negative", "-3", "Tamanho de fonte abaixo de 4", "4", 4},
    {"robust_emptied_changes_nothing", "", "", "", 12},
};

class FontSizeBox : public ::testing::TestWithParam<SizeCase>
{
};
INSTANTIATE_TEST_SUITE_P(FormatToolbar, FontSizeBox, ::testing::ValuesIn(sizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(FontSizeBox, BoundsTheSizeItGivesTheSelection)
{
    Toolbar t;
    t.edit.setPlainText(QStringLiteral("palavra"));
    t.edit.selectAll();
    t.edit.setSelectionSize(12);
    t.typeSize(GetParam().typed);
    EXPECT_EQ(t.child<QLineEdit>("FontSize")->text(), QLatin1String(GetParam().boxAfter));
    EXPECT_EQ(t.edit.selectionAttributes().size, GetParam().points);
    const QStringList expected =
        *GetParam().message ? QStringList{QString::fromUtf8(GetParam().message)} : QStringList{};
    EXPECT_EQ(t.ts.dialogs.messages(), expected);
}

TEST(FormatToolbar, ANewTextShowsArial12AndLargeTextUnderTheCaretIsBounded)
{
    Toolbar t;
    t.edit.setRtf(
        "{\\rtf1{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs28 pequeno\\par\\fs300 ENORME\\par}");
    auto *fontSize = t.child<QLineEdit>("FontSize");
    auto *fontName = t.child<QComboBox>("FontName");
    t.caretAt(2);
    // Loading left the caret in the large text, which said so, and said only that.
    for (const QString &message : t.ts.dialogs.messages()) {
        EXPECT_EQ(message, QStringLiteral("Tamanho de fonte acima 100"));
    }
    t.ts.dialogs.clear();
    ASSERT_EQ(fontSize->text(), QStringLiteral("14"));
    ASSERT_EQ(fontName->currentText(), QStringLiteral("DejaVu Serif"));

    // Text above 100 points under the caret goes through the size box's steps, once.
    t.caretAt(10);
    EXPECT_EQ(t.ts.dialogs.messages(), QStringList{"Tamanho de fonte acima 100"});
    EXPECT_EQ(fontSize->text(), QStringLiteral("100"));
    t.caretAt(2);
    EXPECT_EQ(fontSize->text(), QStringLiteral("14"));
    EXPECT_EQ(t.ts.dialogs.messages().size(), 1);

    // An emptied text starts in Arial 12, shown at once without a caret move.
    t.edit.clear();
    t.bar.startNewText();
    EXPECT_EQ(fontSize->text(), QStringLiteral("12"));
    EXPECT_EQ(fontName->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(t.edit.currentCharFormat().fontPointSize(), 12);
}

TEST(FormatToolbar, BrowsingDisablesTheControlsAndTheMenuOffersPastingOnlyWhileWriting)
{
    Toolbar t;
    auto *menu = t.bar.findChild<QMenu *>(QStringLiteral("popre"));
    ASSERT_NE(menu, nullptr);
    auto *paste = menu->actions().at(1);
    ASSERT_EQ(paste->text(), QStringLiteral("Co&lar"));
    t.bar.poprePopup({5, 5});
    EXPECT_TRUE(paste->isEnabled());
    menu->hide();

    t.bar.setWriting(false);
    for (const char *name : {"UndoButton", "BoldButton", "BulletsButton", "RightAlign"}) {
        EXPECT_FALSE(t.child<QToolButton>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(t.child<QComboBox>("FontName")->isEnabled());
    t.bar.poprePopup({5, 5});
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_TRUE(menu->actions().at(0)->isEnabled()); // copying is always offered
    menu->hide();
    // The colour sample does nothing while browsing: no dialog is asked for.
    t.bar.panel_cor_da_fonteClick();
    EXPECT_TRUE(t.ts.dialogs.prompts().empty());
}

} // namespace
