// The rich-text control: files, plain text, attributes, formatting, lines, printing.

#include "platform/widgets/RichEdit.h"
#include "richtext/FlatText.h"
#include "support/QtPath.h"
#include "support/TempDir.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using platform::RichEdit;
using richtext::kWindowTextColor;
using testsupport::TempDir;

namespace {

using testsupport::qtPath;

void select(RichEdit &edit, int from, int to)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

const char *kSample =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Verdana;}}{\\colortbl;\\red0\\green128\\blue255;}"
    "\\pard\\qc\\f0\\fs20\\b Oi\\b0\\par\\pard\\f1\\fs28\\cf1 azul\\cf0  e p\\'e3o\\par}";

} // namespace

TEST(RichEdit, LoadsPlainTextAndAttributesByPosition)
{
    RichEdit edit;
    edit.setRtf(kSample);
    EXPECT_EQ(edit.plainTextCrLf(), QString::fromUtf8("Oi\r\nazul e pão"));
    EXPECT_EQ(edit.textLength(), 14);
    const richtext::CharAttributes o = edit.attributesAt(0);
    EXPECT_EQ(o.family, "Arial");
    EXPECT_EQ(o.size, 10);
    EXPECT_TRUE(o.bold);
    EXPECT_EQ(o.color, kWindowTextColor);
    // CR and LF carry the paragraph mark's attributes: what the \par was written with.
    EXPECT_FALSE(edit.attributesAt(2).bold);
    EXPECT_EQ(edit.attributesAt(3), edit.attributesAt(2));
    const richtext::CharAttributes azul = edit.attributesAt(4);
    EXPECT_EQ(azul.family, "Verdana");
    EXPECT_EQ(azul.size, 14);
    EXPECT_EQ(azul.color, 0xFF8000u); // red 0, green 128, blue 255
    EXPECT_EQ(edit.attributesAt(9).color, kWindowTextColor);
}

TEST(RichEdit, FilesLoadSaveAndFailWithoutDamage)
{
    TempDir dir;
    testsupport::writeBytes(dir / "a.rtf", kSample);
    testsupport::writeBytes(dir / "plain.txt", "linha um\r\nP\xe3o");
    RichEdit edit;
    ASSERT_TRUE(edit.loadFromFile(qtPath(dir / "a.rtf")));
    const QString text = edit.plainTextCrLf();

    EXPECT_FALSE(edit.loadFromFile(qtPath(dir / "missing.rtf")));
    EXPECT_EQ(edit.plainTextCrLf(), text) << "a failed load changes nothing";

    ASSERT_TRUE(edit.saveToFile(qtPath(dir / "b.rtf")));
    RichEdit again;
    ASSERT_TRUE(again.loadFromFile(qtPath(dir / "b.rtf")));
    EXPECT_EQ(again.plainTextCrLf(), text);
    EXPECT_EQ(again.attributesAt(4), edit.attributesAt(4));
    const text::Status failed = edit.saveToFile(qtPath(dir / "no" / "such" / "dir.rtf"));
    EXPECT_EQ(failed.kind(), text::Status::Kind::NotFound);
    EXPECT_FALSE(failed.reason().empty());

    ASSERT_TRUE(edit.loadFromFile(qtPath(dir / "plain.txt")));
    EXPECT_EQ(edit.plainTextCrLf(), QString::fromUtf8("linha um\r\nPão"));
}

TEST(RichEdit, SelectionFormattingIsReadBack)
{
    RichEdit edit;
    edit.setRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 abcdef}");
    select(edit, 1, 3);
    edit.setSelectionBold(true);
    edit.setSelectionItalic(true);
    edit.setSelectionUnderline(true);
    edit.setSelectionStrikeout(true);
    edit.setSelectionFamily("Verdana");
    edit.setSelectionSize(20);
    edit.setSelectionColor(0x0000FF);
    const richtext::CharAttributes a = edit.selectionAttributes();
    EXPECT_TRUE(a.bold && a.italic && a.underline && a.strikeout);
    EXPECT_EQ(a.family, "Verdana");
    EXPECT_EQ(a.size, 20);
    EXPECT_EQ(a.color, 0x0000FFu);
    EXPECT_EQ(edit.attributesAt(2), a);
    EXPECT_FALSE(edit.attributesAt(0).bold) << "outside the selection";
    EXPECT_FALSE(edit.attributesAt(3).bold);

    edit.setSelectionColor(kWindowTextColor);
    edit.setSelectionBold(false);
    EXPECT_EQ(edit.attributesAt(1).color, kWindowTextColor);
    EXPECT_FALSE(edit.attributesAt(1).bold);
    EXPECT_TRUE(edit.attributesAt(1).italic);

    // The formatting survives saving as RTF.
    RichEdit copy;
    copy.setRtf(edit.rtf());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(copy.attributesAt(i), edit.attributesAt(i)) << i;
    }
}

TEST(RichEdit, ParagraphAlignmentAndBullets)
{
    RichEdit edit;
    edit.setRtf("{\\rtf1 um\\par dois\\par tres\\par}");
    select(edit, 0, 0);
    EXPECT_EQ(edit.paragraphAlignment(), RichEdit::Alignment::Left);
    edit.setParagraphAlignment(RichEdit::Alignment::Center);
    EXPECT_EQ(edit.paragraphAlignment(), RichEdit::Alignment::Center);
    edit.setParagraphAlignment(RichEdit::Alignment::Right);
    EXPECT_EQ(edit.paragraphAlignment(), RichEdit::Alignment::Right);

    select(edit, 3, 9); // "dois" and "tres"
    EXPECT_FALSE(edit.hasBullets());
    edit.setBullets(true);
    EXPECT_TRUE(edit.hasBullets());
    RichEdit copy;
    copy.setRtf(edit.rtf());
    const QTextBlock second = copy.document()->begin().next();
    ASSERT_TRUE(second.textList());
    EXPECT_EQ(second.textList(), second.next().textList());
    EXPECT_FALSE(copy.document()->begin().textList());
    EXPECT_EQ(copy.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    edit.setBullets(false);
    EXPECT_FALSE(edit.hasBullets());
    EXPECT_FALSE(edit.document()->begin().next().next().textList());
}

TEST(RichEdit, DisplayedLinesFollowWordWrapping)
{
    RichEdit edit;
    edit.resize(200, 300);
    edit.show();
    QString longParagraph;
    for (int i = 0; i < 30; ++i) {
        longParagraph += QStringLiteral("palavra ");
    }
    edit.setRtf("{\\rtf1 curto\\par " + longParagraph.toStdString() + "\\par fim}");
    const QStringList lines = edit.displayedLines();
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines.front(), "curto");
    EXPECT_EQ(lines.back(), "fim");
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QString()), longParagraph);
    EXPECT_EQ(edit.displayedLineCount(), lines.size());
}

// A word longer than any line is broken anywhere (the word-boundary breaker takes time
// growing with the square of its length); the next ordinary document wraps at words again.
TEST(RichEdit, AWordLongerThanAnyLineIsBrokenAnywhereAndOnlyThere)
{
    RichEdit edit;
    edit.resize(200, 300);
    edit.show();
    const std::string word(richtext::kLongWordLength + 1, 'a');
    edit.setRtf("{\\rtf1 duas palavras\\par " + word + "}");
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAnywhere);
    const QStringList lines = edit.displayedLines();
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines.mid(1).join(QString()), QString::fromStdString(word));

    // A word just at the limit, and an ordinary text, keep the usual wrapping.
    edit.setRtf("{\\rtf1 " + std::string(richtext::kLongWordLength, 'b') + " fim}");
    EXPECT_EQ(edit.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // A document on its own keeps its wrap mode unless a word is too long.
    QTextDocument document;
    document.setPlainText(QStringLiteral("curto"));
    richtext::wrapLongWords(document, QTextOption::WordWrap);
    EXPECT_EQ(document.defaultTextOption().wrapMode(), QTextOption::WordWrap);
    document.setPlainText(QString::fromStdString("x-" + word));
    richtext::wrapLongWords(document, QTextOption::WordWrap);
    EXPECT_EQ(document.defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
}

TEST(RichEdit, PrintsToPdfUnderTheJobTitle)
{
    TempDir dir;
    qputenv("PANELUME_PRINT_TO_PDF", dir.path().string().c_str());
    RichEdit edit;
    edit.setRtf(kSample);
    const bool printed = edit.print(QStringLiteral("Receita 1.0.0"));
    qunsetenv("PANELUME_PRINT_TO_PDF");
    ASSERT_TRUE(printed);
    const std::string pdf = testsupport::readBytes(dir / "Receita 1.0.0.pdf");
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
}
