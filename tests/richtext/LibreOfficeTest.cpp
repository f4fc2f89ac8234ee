// End to end with an independent reader: LibreOffice opens what our writer produces with the
// same text and formatting. Skipped where LibreOffice is not installed.

#include "richtext/FlatText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "support/QtPath.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

using testsupport::qtPath;

// Converts `input` with LibreOffice into `outDir`; false when it did not run.
bool convert(const TempDir &dir, const std::filesystem::path &input, const QString &filter,
             const std::filesystem::path &outDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", qtPath(dir / "home")); // a profile of its own, in the test's folder
    p.setProcessEnvironment(env);
    p.start("soffice", {"-env:UserInstallation=file://" + qtPath(dir / "profile"), "--headless",
                        "--convert-to", filter, "--outdir", qtPath(outDir), qtPath(input)});
    return p.waitForFinished(180000) && p.exitCode() == 0;
}

QTextCharFormat font(const char *family, double size)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(size);
    return f;
}

void buildRecipe(QTextDocument &doc)
{
    doc.setDefaultFont(QFont("Arial", 12));
    QTextCursor c(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    QTextCharFormat title = font("Arial", 16);
    title.setFontWeight(QFont::Bold);
    c.insertText(QString::fromUtf8("Pão de Ló"), title);
    c.insertBlock(QTextBlockFormat(), font("Times New Roman", 11));
    c.insertText(QString::fromUtf8("Açúcar & farinha < 2 xícaras, "), font("Times New Roman", 11));
    QTextCharFormat red = font("Times New Roman", 11);
    red.setForeground(QColor(255, 0, 0));
    red.setFontItalic(true);
    c.insertText(QStringLiteral("quente"), red);
    QTextCharFormat under = font("Courier New", 10);
    under.setFontUnderline(true);
    under.setFontStrikeOut(true);
    c.insertText(QStringLiteral(" sim"), under);
    c.insertText(QString::fromUtf8(" € łódź"), font("Times New Roman", 11));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, font("Arial", 12));
    c.insertText(QStringLiteral("Rende 8"), font("Arial", 12));
}

} // namespace

TEST(LibreOffice, OpensOurRtfWithTheSameTextAndFormatting)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempDir dir;
    QTextDocument original;
    buildRecipe(original);
    testsupport::writeBytes(dir / "ours.rtf", richtext::writeRtf(original));

    // As text: LibreOffice sees the same characters.
    ASSERT_TRUE(convert(dir, dir / "ours.rtf", "txt:Text (encoded):UTF8", dir / "txt"));
    QString text = QString::fromUtf8(
        QByteArray::fromStdString(testsupport::readBytes(dir / "txt" / "ours.txt")));
    text.remove(QChar(0xFEFF));
    QString expected = original.toPlainText() + "\n";
    EXPECT_EQ(text.replace("\r\n", "\n"), expected);

    // Written again as RTF by LibreOffice and read by us: the formatting came through.
    ASSERT_TRUE(convert(dir, dir / "ours.rtf", "rtf", dir / "rtf"));
    QTextDocument back;
    back.setDefaultFont(QFont("Arial", 12));
    ASSERT_TRUE(richtext::readRtf(testsupport::readBytes(dir / "rtf" / "ours.rtf"), back));
    const richtext::FlatText a = richtext::flatten(original);
    const richtext::FlatText b = richtext::flatten(back);
    ASSERT_EQ(a.text, b.text);
    for (qsizetype i = 0; i < a.text.size(); ++i) {
        if (a.text[i] == u'\r' || a.text[i] == u'\n') {
            continue; // paragraph marks are LibreOffice's own business
        }
        EXPECT_EQ(a.attributes[std::size_t(i)], b.attributes[std::size_t(i)])
            << "character " << i << " " << QString(a.text[i]).toStdString();
    }
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(back.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST(LibreOffice, KeepsOurBulletsAsAList)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempDir dir;
    QTextDocument original;
    QTextCursor c(&original);
    c.insertText("Ingredientes");
    c.insertBlock(QTextBlockFormat());
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(1);
    c.createList(lf);
    c.insertText("ovos");
    c.insertBlock(c.blockFormat());
    c.insertText("leite");
    testsupport::writeBytes(dir / "list.rtf", richtext::writeRtf(original));
    ASSERT_TRUE(convert(dir, dir / "list.rtf", "rtf", dir / "rtf"));
    QTextDocument back;
    ASSERT_TRUE(richtext::readRtf(testsupport::readBytes(dir / "rtf" / "list.rtf"), back));
    EXPECT_EQ(richtext::plainTextCrLf(back), QString("Ingredientes\r\novos\r\nleite"));
    EXPECT_FALSE(back.begin().textList());
    ASSERT_TRUE(back.begin().next().textList());
    EXPECT_EQ(back.begin().next().textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(back.begin().next().textList(), back.lastBlock().textList());
}
