// Documents written by our writer and read back keep their text and every attribute.

#include "richtext/CharAttributes.h"
#include "richtext/FlatText.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

QTextCharFormat base()
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{QStringLiteral("Arial")});
    f.setFontPointSize(12);
    return f;
}

QTextCharFormat with(const std::function<void(QTextCharFormat &)> &change)
{
    QTextCharFormat f = base();
    change(f);
    return f;
}

struct RoundTripCase
{
    const char *name;
    std::function<void(QTextCursor &)> build;
};

// Block-level properties that must survive, as one comparable text per paragraph.
QString describeBlocks(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        out += QStringLiteral("[align=%1 left=%2 indent=%3")
                   .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(f.leftMargin())
                   .arg(f.textIndent());
        if (const QTextList *list = b.textList()) {
            out += QStringLiteral(" list=%1/%2")
                       .arg(int(list->format().style()))
                       .arg(list->format().indent());
        }
        out += QStringLiteral("]");
    }
    return out;
}

QString describeHighlights(const QTextDocument &doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out += f.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                         : f.background().color().name();
            out += QString::number(it.fragment().length()) + QLatin1Char(' ');
        }
    }
    return out;
}

const RoundTripCase roundTripCases[] = {
    {"nominal_empty_document", [](QTextCursor &) {}},
    {"nominal_plain_paragraph",
     [](QTextCursor &c) { c.insertText(QString::fromUtf8("Bolo de fubá"), base()); }},
    {"nominal_bold_run",
     [](QTextCursor &c) {
         c.insertText("a ", base());
         c.insertText("negrito", with([](auto &f) { f.setFontWeight(QFont::Bold); }));
         c.insertText(" b", base());
     }},
    {"nominal_every_flag",
     [](QTextCursor &c) {
         c.insertText("i", with([](auto &f) { f.setFontItalic(true); }));
         c.insertText("u", with([](auto &f) { f.setFontUnderline(true); }));
         c.insertText("s", with([](auto &f) { f.setFontStrikeOut(true); }));
         c.insertText("all", with([](auto &f) {
                          f.setFontWeight(QFont::Bold);
                          f.setFontItalic(true);
                          f.setFontUnderline(true);
                          f.setFontStrikeOut(true);
                      }));
     }},
    {"nominal_families_and_sizes",
     [](QTextCursor &c) {
         c.insertText("Times", with([](auto &f) {
                          f.setFontFamilies(QStringList{"Times New Roman"});
                          f.setFontPointSize(14);
                      }));
         c.insertText("half", with([](auto &f) { f.setFontPointSize(10.5); }));
         c.insertText("big", with([](auto &f) { f.setFontPointSize(72); }));
         c.insertText("Comic",
                      with([](auto &f) { f.setFontFamilies(QStringList{"Comic Sans MS"}); }));
     }},
    {"nominal_colours_and_highlight",
     [](QTextCursor &c) {
         c.insertText("red", with([](auto &f) { f.setForeground(QColor(255, 0, 0)); }));
         c.insertText("auto", base());
         c.insertText("black", with([](auto &f) { f.setForeground(QColor(0, 0, 0)); }));
         c.insertText("orange", with([](auto &f) { f.setForeground(QColor(255, 128, 0)); }));
         c.insertText("marked", with([](auto &f) { f.setBackground(QColor(255, 255, 0)); }));
     }},
    {"nominal_alignments",
     [](QTextCursor &c) {
         const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                         Qt::AlignJustify};
         bool first = true;
         for (const Qt::Alignment a : aligns) {
             QTextBlockFormat b;
             b.setAlignment(a);
             if (first) {
                 c.setBlockFormat(b);
                 first = false;
             } else {
                 c.insertBlock(b, base());
             }
             c.insertText("linha", base());
         }
     }},
    {"nominal_indents",
     [](QTextCursor &c) {
         QTextBlockFormat b;
         b.setLeftMargin(48);
         b.setTextIndent(-24);
         c.setBlockFormat(b);
         c.insertText("recuo", base());
         QTextBlockFormat plainBlock;
         c.insertBlock(plainBlock, base());
         c.insertText("normal", base());
     }},
    {"nominal_bullets_between_paragraphs",
     [](QTextCursor &c) {
         c.insertText("Ingredientes:", base());
         c.insertBlock(QTextBlockFormat(), base());
         QTextListFormat lf;
         lf.setStyle(QTextListFormat::ListDisc);
         lf.setIndent(1);
         c.createList(lf);
         c.insertText("2 ovos", base());
         c.insertBlock(c.blockFormat(), base());
         c.insertText(QString::fromUtf8("1 xícara de açúcar"), base());
         c.insertBlock(QTextBlockFormat(), base());
         c.insertText("Modo de preparo", base());
     }},
    {"nominal_numbered_list",
     [](QTextCursor &c) {
         QTextListFormat lf;
         lf.setStyle(QTextListFormat::ListDecimal);
         lf.setIndent(1);
         c.createList(lf);
         c.insertText("um", base());
         c.insertBlock(c.blockFormat(), base());
         c.insertText("dois", base());
     }},
    {"nominal_empty_paragraphs",
     [](QTextCursor &c) {
         c.insertBlock(QTextBlockFormat(), base());
         c.insertText("meio", base());
         c.insertBlock(QTextBlockFormat(), base());
         c.insertBlock(QTextBlockFormat(), base());
     }},
    {"nominal_bold_paragraph_mark",
     [](QTextCursor &c) {
         const QTextCharFormat bold = with([](auto &f) { f.setFontWeight(QFont::Bold); });
         c.insertText(QString::fromUtf8("Título"), bold);
         c.insertBlock(QTextBlockFormat(), bold);
         c.insertText("texto", base());
     }},
    {"nominal_line_break_and_tab",
     [](QTextCursor &c) { c.insertText(QString("a\tb") + QChar::LineSeparator + "c", base()); }},
    {"robust_specials",
     [](QTextCursor &c) {
         c.insertText(
             QString::fromUtf8("{chave} \\barra\\ 1 < 2 & 3 > 0; \u00a0nbsp\u00adsoft \u2011 hy"),
             base());
     }},
    {"robust_outside_windows_1252",
     [](QTextCursor &c) { c.insertText(QString::fromUtf8("€ łódź αβ 中 🍰 —“"), base()); }},
    {"robust_accents_every_latin1_letter",
     [](QTextCursor &c) {
         QString all;
         for (char16_t u = 0xC0; u <= 0xFF; ++u) {
             all += QChar(u);
         }
         c.insertText(all, base());
     }},
    {"robust_default_format_only", [](QTextCursor &c) { c.insertText("sem formato"); }},
};

class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

INSTANTIATE_TEST_SUITE_P(Richtext, RtfRoundTrip, ::testing::ValuesIn(roundTripCases),
                         [](const auto &info) { return std::string(info.param.name); });

void dumpOnRequest(const std::string &name, const std::string &rtf)
{
    if (qEnvironmentVariableIsSet("DUMP_ACTUAL")) {
        std::ofstream(name + ".actual.rtf", std::ios::binary) << rtf;
    }
}

TEST_P(RtfRoundTrip, KeepsTextAndAttributesOfEveryCharacter)
{
    QTextDocument original;
    original.setDefaultFont(QFont("Arial", 12));
    QTextCursor cursor(&original);
    GetParam().build(cursor);

    const std::string rtf = richtext::writeRtf(original);
    dumpOnRequest(GetParam().name, rtf);
    for (const char c : rtf) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF must be 7-bit";
    }
    QTextDocument copy;
    copy.setDefaultFont(QFont("Arial", 12));
    ASSERT_TRUE(richtext::readRtf(rtf, copy));

    const richtext::FlatText a = richtext::flatten(original);
    const richtext::FlatText b = richtext::flatten(copy);
    ASSERT_EQ(a.text, b.text) << rtf;
    ASSERT_EQ(a.attributes.size(), b.attributes.size());
    for (std::size_t i = 0; i < a.attributes.size(); ++i) {
        const auto &x = a.attributes[i];
        const auto &y = b.attributes[i];
        EXPECT_EQ(x, y) << "character " << i << " '" << QString(a.text[qsizetype(i)]).toStdString()
                        << "': " << x.family.toStdString() << "/" << y.family.toStdString()
                        << " size " << x.size << "/" << y.size << " colour " << std::hex << x.color
                        << "/" << y.color << std::dec << " b" << x.bold << y.bold << " i"
                        << x.italic << y.italic << " u" << x.underline << y.underline << " s"
                        << x.strikeout << y.strikeout << "\n"
                        << rtf;
        if (!(x == y)) {
            break;
        }
    }
    EXPECT_EQ(describeBlocks(original), describeBlocks(copy)) << rtf;
    EXPECT_EQ(describeHighlights(original), describeHighlights(copy)) << rtf;

    // Writing what was read gives the same bytes: the form is stable.
    EXPECT_EQ(richtext::writeRtf(copy), rtf);
}

TEST(RtfRoundTripPicture, KeepsAnEmbeddedPictureAndItsSize)
{
    QTextDocument original;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    original.addResource(QTextDocument::ImageResource, QUrl("pic.png"), image);
    QTextCursor cursor(&original);
    cursor.insertText("antes", base());
    QTextImageFormat f;
    f.setName("pic.png");
    f.setWidth(80);
    f.setHeight(40);
    cursor.insertImage(f);
    cursor.insertText("depois", base());

    QTextDocument copy;
    ASSERT_TRUE(richtext::readRtf(richtext::writeRtf(original), copy));
    EXPECT_EQ(richtext::plainTextCrLf(copy), QString("antesdepois"));
    int pictures = 0;
    for (auto it = copy.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat cf = it.fragment().charFormat();
        if (cf.isImageFormat()) {
            ++pictures;
            const QTextImageFormat img = cf.toImageFormat();
            EXPECT_DOUBLE_EQ(img.width(), 80);
            EXPECT_DOUBLE_EQ(img.height(), 40);
            const QImage back =
                copy.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
            ASSERT_EQ(back.size(), QSize(40, 20));
            EXPECT_EQ(back.pixelColor(5, 5), QColor(10, 200, 30));
        }
    }
    EXPECT_EQ(pictures, 1);
}

} // namespace
