// The HTML conversion, the picture export and the text height, on texts built character by
// character.

#include "richtext/FlatText.h"
#include "richtext/HtmlExport.h"
#include "richtext/PictureExport.h"
#include "richtext/RtfReader.h"
#include "support/NamedCase.h"
#include "text/Files.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using richtext::CharAttributes;
using richtext::FlatText;

namespace {

CharAttributes arial(int size = 10)
{
    CharAttributes a;
    a.family = QStringLiteral("Arial");
    a.size = size;
    a.color = 0;
    return a;
}

// A text whose characters all carry the same attributes.
FlatText flat(const QString &text, const CharAttributes &a = arial())
{
    FlatText f;
    f.text = text;
    f.attributes.assign(static_cast<std::size_t>(text.size()), a);
    return f;
}

FlatText operator+(FlatText a, const FlatText &b)
{
    a.text += b.text;
    a.attributes.insert(a.attributes.end(), b.attributes.begin(), b.attributes.end());
    return a;
}

const QString kHead = QStringLiteral("<HTML><HEAD><TITLE></TITLE></HEAD><BODY>");
const QString kNeutral =
    QStringLiteral("<FONT style=\"font-size:10px;font-family:MS Sans Serif;color:#080000\">");
const QString kClose = QStringLiteral("</FONT></B></I></U></STRIKEOUT>");
const QString kTail = kClose + QStringLiteral("</BODY></HTML>");

} // namespace

TEST(HtmlExport, ColorToHtmlTakesLowByteFirstAndIgnoresTheTopByte)
{
    EXPECT_EQ(richtext::colorToHtml(richtext::kWindowTextColor), "#080000");
    EXPECT_EQ(richtext::colorToHtml(0x0080FF), "#FF8000");
    EXPECT_EQ(richtext::colorToHtml(0), "#000000");
    EXPECT_EQ(richtext::colorToHtml(0xFFFFFFFF), "#FFFFFF");
}

TEST(HtmlExport, FontToHtmlWritesStyleThenFlagsInOrder)
{
    CharAttributes a = arial(12);
    a.bold = a.italic = a.underline = a.strikeout = true;
    a.color = 0x00FF00;
    EXPECT_EQ(
        richtext::fontToHtml(a),
        "<FONT style=\"font-size:14px;font-family:Arial;color:#00FF00\"><B><I><U><STRIKEOUT>");
}

TEST(HtmlExport, WorkedExampleBoldArial)
{
    CharAttributes bold = arial(10);
    bold.bold = true;
    EXPECT_EQ(richtext::richTextToHtml(flat("Oi", bold)),
              kHead + kNeutral + kClose + " "
                  + "<FONT style=\"font-size:12px;font-family:Arial;color:#000000\"><B>Oi" + kTail);
}

struct HtmlCase
{
    const char *name;
    FlatText text;
    QString body; // between the neutral font's tag and the final closing sequence
};

CharAttributes neutral = richtext::neutralFont();
CharAttributes redArial = [] {
    CharAttributes a = arial();
    a.color = 0x0000FF;
    return a;
}();
CharAttributes lowerArial = [] {
    CharAttributes a = arial();
    a.family = "arial";
    return a;
}();
const QString kArialTag =
    QStringLiteral("<FONT style=\"font-size:12px;font-family:Arial;color:#000000\">");

const HtmlCase htmlCases[] = {
    {"nominal_empty_text", flat(""), ""},
    {"nominal_neutral_first_character_needs_no_change", flat("ab", neutral), "ab"},
    {"nominal_same_attributes_stay_in_one_element", flat("ab"), kClose + " " + kArialTag + "ab"},
    {"nominal_colour_alone_opens_an_element", flat("a") + flat("b", redArial),
     kClose + " " + kArialTag + "a" + kClose + " "
         + "<FONT style=\"font-size:12px;font-family:Arial;color:#FF0000\">b"},
    {"nominal_family_case_counts_as_change", flat("a") + flat("b", lowerArial),
     kClose + " " + kArialTag + "a" + kClose + " "
         + "<FONT style=\"font-size:12px;font-family:arial;color:#000000\">b"},
    {"nominal_paragraph_break_at_end", flat("a\r\n", neutral), "a\r<BR>\n"},
    {"robust_markup_characters_escaped", flat("1 < 2 & 3 > 0", neutral), "1 &lt; 2 &amp; 3 &gt; 0"},
};

class HtmlConversion : public ::testing::TestWithParam<HtmlCase>
{
};
INSTANTIATE_TEST_SUITE_P(Richtext, HtmlConversion, ::testing::ValuesIn(htmlCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(HtmlConversion, WritesTheExpectedDocument)
{
    EXPECT_EQ(richtext::richTextToHtml(GetParam().text),
              kHead + kNeutral + GetParam().body + kTail);
}

TEST(HtmlExport, Cp1252BytesWithReferencesForOtherCharacters)
{
    EXPECT_EQ(richtext::htmlToCp1252(QString::fromUtf8("Feijão € ł")),
              std::string("Feij\xe3o \x80 &#322;"));
}

// --- Picture export.

TEST(PictureExport, BlankTextGivesNoHeightButKeepsItsWidth)
{
    const richtext::Picture text = richtext::renderRichTextToPicture(flat(" \r\n\t "), 800);
    EXPECT_EQ(text.width, 800);
    EXPECT_EQ(text.height, 0);
    QImage illustration(300, 120, QImage::Format_RGB32);
    illustration.fill(Qt::red);
    const richtext::Picture stacked =
        richtext::stackPictures(richtext::Picture::fromImage(illustration), text);
    EXPECT_EQ(stacked.width, 800);
    EXPECT_EQ(stacked.height, 120);
}

TEST(PictureExport, StackingKeepsTheWiderWidthAndLeavesTheRestWhite)
{
    QImage upper(300, 50, QImage::Format_RGB32);
    upper.fill(Qt::red);
    QImage lower(800, 30, QImage::Format_RGB32);
    lower.fill(Qt::blue);
    const richtext::Picture s = richtext::stackPictures(richtext::Picture::fromImage(upper),
                                                        richtext::Picture::fromImage(lower));
    ASSERT_EQ(s.image.size(), QSize(800, 80));
    EXPECT_EQ(s.image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(s.image.pixelColor(500, 10), QColor(Qt::white));
    EXPECT_EQ(s.image.pixelColor(500, 60), QColor(Qt::blue));
}

TEST(PictureExport, GrowsInStripsOf200Pixels)
{
    // 10-point lines step 20 pixels from y = 5; the second strip comes when y + 20 reaches 200.
    QString nine, ten;
    for (int i = 0; i < 9; ++i) {
        nine += (i ? "\r\n" : "") + QStringLiteral("x");
    }
    ten = nine + "\r\nx";
    EXPECT_EQ(richtext::renderRichTextToPicture(flat("x"), 400).height, 200);
    EXPECT_EQ(richtext::renderRichTextToPicture(flat(nine), 400).height, 200);
    EXPECT_EQ(richtext::renderRichTextToPicture(flat(ten), 400).height, 400);
    const richtext::Picture one = richtext::renderRichTextToPicture(flat("x"), 400);
    bool inked = false;
    for (int y = 5; y < 25; ++y) {
        for (int x = 5; x < 15; ++x) {
            inked = inked || one.image.pixelColor(x, y) != QColor(Qt::white);
        }
    }
    EXPECT_TRUE(inked) << "the character is drawn near (5, 5)";
}

TEST(PictureExport, LineBreakRules)
{
    std::vector<QPoint> at;
    // A space at x >= W - 100 starts a new line and is itself drawn at x = 5.
    const QString word = QString(10, QChar('m'));
    richtext::renderRichTextToPicture(flat(word + " b"), 200, &at);
    ASSERT_EQ(at.size(), 12u);
    EXPECT_GE(at[9].x(), 100 - 20) << "the word ends past W - 100";
    EXPECT_EQ(at[10], QPoint(5, 25));
    EXPECT_GT(at[11].x(), 5);
    EXPECT_EQ(at[11].y(), 25);

    // A word that would pass the right edge goes to the next line, its space first; a word
    // longer than a line is broken at the edge.
    at.clear();
    richtext::renderRichTextToPicture(flat(QString(10, QChar('a')) + " " + QString(14, QChar('m'))),
                                      200, &at);
    ASSERT_EQ(at.size(), 25u);
    EXPECT_EQ(at[10], QPoint(5, 25)) << "the space before the word";
    EXPECT_EQ(at[24].y(), 25);
    at.clear();
    richtext::renderRichTextToPicture(flat(QString(100, QChar('m'))), 200, &at);
    ASSERT_EQ(at.size(), 100u);
    EXPECT_GT(at.back().y(), at.front().y());
    int lineStarts = 0;
    for (const QPoint &p : at) {
        EXPECT_LT(p.x(), 200 - 5) << "every character starts inside the picture";
        lineStarts += p.x() == 5 ? 1 : 0;
    }
    EXPECT_GE(lineStarts, 5) << "about 17 letters m to a line of 190 pixels";

    // A text that begins with blank lines keeps them above it, and its end is drawn whole.
    at.clear();
    richtext::renderRichTextToPicture(flat("\r\n\r\n abc\r\n"), 400, &at);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0], QPoint(5, 45));
    EXPECT_EQ(at[3].y(), 45);
}

namespace {

// The canvas algorithm drawn literally: a picture that really grows by stacking blank
// strips of 200 pixels below itself, one character drawn per call. The export lays the text
// out first and allocates once; it must leave every pixel where this one does.
richtext::Picture growingPicture(const FlatText &text, int width)
{
    using richtext::Picture;
    Picture picture = Picture::blank(std::max(width, 0), 0);
    const Picture device = Picture::blank(1, 1); // fonts measured at the pictures' resolution
    const QString &s = text.text;
    const qsizetype length = s.size();
    qsizetype last = length;
    while (last > 0 && s[last - 1].unicode() <= 32) {
        --last;
    }
    const auto lineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    const auto fontOf = [](const CharAttributes &a) {
        QFont font(a.family);
        font.setPointSize(std::max(a.size, 1));
        font.setBold(a.bold);
        font.setItalic(a.italic);
        font.setUnderline(a.underline);
        font.setStrikeOut(a.strikeout);
        font.setKerning(false);
        return font;
    };
    int x = 5;
    int y = 5;
    int lineHeight = 0;
    const auto newLine = [&](int size) {
        y += std::max(size + 10, lineHeight);
        x = 5;
        lineHeight = 0;
    };
    for (qsizetype i = 0; i < last; ++i) {
        const int canvasSize = text.attributes[static_cast<std::size_t>(i)].size;
        if (lineEnd(s[i])) {
            while (i < length && lineEnd(s[i])) {
                if (s[i] == u'\r') {
                    newLine(canvasSize);
                }
                ++i;
            }
            if (i >= length) {
                break;
            }
        }
        const auto advanceOf = [&](qsizetype k) {
            const QFontMetricsF m(fontOf(text.attributes[static_cast<std::size_t>(k)]),
                                  &device.image);
            return static_cast<int>(std::lround(m.horizontalAdvance(s[k])));
        };
        if (x >= width - 100 && s[i] == u' ') {
            newLine(canvasSize);
        } else if (x > 5 && s[i] == u' ') {
            int word = advanceOf(i);
            for (qsizetype k = i + 1; k < last && s[k] != u' ' && !lineEnd(s[k]); ++k) {
                word += advanceOf(k);
            }
            if (x + word > width - 5) {
                newLine(canvasSize);
            }
        }
        if (x > 5 && s[i] != u' ' && x + advanceOf(i) > width - 5) {
            newLine(canvasSize);
        }
        const CharAttributes &a = text.attributes[static_cast<std::size_t>(i)];
        const QFont font = fontOf(a);
        const QFontMetricsF metrics(font, &device.image);
        const int charHeight =
            static_cast<int>(std::ceil(std::max(metrics.height(), metrics.lineSpacing())));
        while (y + std::max(canvasSize + 10, charHeight) >= picture.height) {
            picture = richtext::stackPictures(picture, Picture::blank(picture.width, 200));
        }
        if (picture.image.isNull()) {
            continue;
        }
        QPainter painter(&picture.image);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        painter.setFont(font);
        painter.setPen(richtext::colorFromValue(a.color));
        painter.drawText(QPointF(x, y + metrics.ascent()), QString(s[i]));
        x += static_cast<int>(std::lround(metrics.horizontalAdvance(s[i])));
        lineHeight = std::max(lineHeight, charHeight);
    }
    return picture;
}

FlatText fromRtfFile(const char *name)
{
    text::Status read;
    const std::optional<std::string> bytes =
        text::readFile(std::filesystem::path(TEST_DATA_DIR) / "richtext" / name, read);
    QTextDocument document;
    if (!bytes || !richtext::readRtf(*bytes, document)) {
        ADD_FAILURE() << "fixture " << name << " unreadable " << read.message();
    }
    return richtext::flatten(document);
}

// Lines from 10 to 66 points in three families, italic and bold, so that glyphs hang below
// the bottom of a strip and opaque backgrounds overlap neighbours and the line above.
FlatText mixedSizes()
{
    FlatText text = flat("\r\n");
    const char *families[] = {"Arial", "Times New Roman", "Comic Neue"};
    for (int line = 0; line < 15; ++line) {
        CharAttributes a = arial(10 + 4 * line);
        a.family = families[line % 3];
        a.italic = line % 2 == 0;
        a.bold = line % 3 == 1;
        a.color = line % 4 == 0 ? 0x0000C8u : richtext::kWindowTextColor;
        text = text + flat(QString::fromUtf8("Wyção gj ") + QString::number(line), a);
        CharAttributes big = a;
        big.size = a.size + 12;
        text = text + flat(QStringLiteral(" fgjpqy\r\n"), big);
        if (line % 5 == 4) {
            text = text + flat(QStringLiteral("\r\n\r\n"), arial(40));
        }
    }
    return text + flat(QStringLiteral("fim  \r\n "));
}

using testsupport::PrintTo;

// The texts are made when the test runs: reading RTF needs the application's fonts.
struct PixelCase
{
    const char *name;
    FlatText (*text)();
    int width;
};

} // namespace

class PictureExportPixels : public ::testing::TestWithParam<PixelCase>
{
};
INSTANTIATE_TEST_SUITE_P(
    Richtext, PictureExportPixels,
    ::testing::Values(
        PixelCase{"nominal_libreoffice_recipe", [] { return fromRtfFile("lo_recipe.rtf"); }, 800},
        PixelCase{"nominal_wordpad_bullets", [] { return fromRtfFile("wordpad_bullets.rtf"); },
                  400},
        PixelCase{"nominal_word_styles", [] { return fromRtfFile("word_style.rtf"); }, 300},
        PixelCase{"robust_glyphs_hanging_below_strips", mixedSizes, 800},
        PixelCase{"robust_narrow_width_breaks_at_every_space", mixedSizes, 150},
        // The big g is taller than a strip: the picture grows by two before it is drawn.
        PixelCase{"robust_glyph_taller_than_a_strip",
                  [] { return flat("gq\r\n", arial(141)) + flat("x\r\nx\r\nx\r\nx"); }, 400},
        PixelCase{"robust_long_words_broken_at_the_edge",
                  [] { return flat(QString(300, QChar('m')) + " a b " + QString(90, QChar('W'))); },
                  200}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(PictureExportPixels, SameAsAPictureGrownWhileDrawing)
{
    const FlatText text = GetParam().text();
    const richtext::Picture expected = growingPicture(text, GetParam().width);
    const richtext::Picture actual = richtext::renderRichTextToPicture(text, GetParam().width);
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_FALSE(actual.image.isNull());
    const QImage a = actual.image.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.image.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    QPoint firstDifference;
    for (int y = 0; y < e.height(); ++y) {
        for (int x = 0; x < e.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y) && differing++ == 0) {
                firstDifference = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << firstDifference.x() << ", " << firstDifference.y();
}

namespace {

FlatText fromRtf(std::string_view rtf)
{
    QTextDocument document;
    if (!richtext::readRtf(rtf, document)) {
        ADD_FAILURE() << "RTF unreadable: " << rtf;
    }
    return richtext::flatten(document);
}

FlatText slice(const FlatText &text, qsizetype from, qsizetype to)
{
    FlatText part;
    part.text = text.text.mid(from, to - from);
    part.attributes.assign(text.attributes.begin() + from, text.attributes.begin() + to);
    return part;
}

bool inked(const QImage &image, int x, int y)
{
    return image.pixel(x, y) != qRgb(255, 255, 255);
}

struct WholeLinesCase
{
    const char *name;
    FlatText (*text)();
    int width;
};

CharAttributes sized(int size, bool bold = false)
{
    CharAttributes a = arial(size);
    a.bold = bold;
    return a;
}

} // namespace

class PictureExportLines : public ::testing::TestWithParam<WholeLinesCase>
{
};
INSTANTIATE_TEST_SUITE_P(
    Richtext, PictureExportLines,
    ::testing::Values(
        // A paragraph mark takes the font of the paragraph after it: the title's line must
        // not step down by the small text's size.
        WholeLinesCase{"nominal_rtf_title_above_smaller_text",
                       [] {
                           return fromRtf(
                               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs56\\b "
                               "Arroz Doce\\b0\\fs18\\par\\i Rendimento: 8 "
                               "por\\'e7\\'f5es\\i0\\par Canela em p\\'f3\\par}");
                       },
                       600},
        WholeLinesCase{"nominal_title_of_two_lines",
                       [] {
                           return flat("Pudim de\r\nLeite Gigante", sized(30, true))
                                  + flat("\r\nRende 12 fatias", sized(9));
                       },
                       600},
        // The line breaks at a space of the small font, after a large word.
        WholeLinesCase{"nominal_large_word_in_a_wrapped_line",
                       [] {
                           return flat("Cozinhe o ", sized(9)) + flat("ARROZ", sized(32, true))
                                  + flat(" em fogo baixo, mexendo sempre, até ficar cremoso e "
                                         "macio.",
                                         sized(9));
                       },
                       300},
        WholeLinesCase{"robust_glyph_taller_than_a_strip",
                       [] { return flat("gq\r\n", arial(141)) + flat("x\r\nx"); }, 400},
        WholeLinesCase{"robust_blank_lines_longer_than_a_strip",
                       [] { return flat("a" + QString("\r\n").repeated(25) + "fim"); }, 300},
        WholeLinesCase{"robust_word_past_the_right_edge",
                       [] {
                           return flat("Sirva com a farofa de ") + flat("COUVE-MANTEIGA", sized(20))
                                  + flat(" bem fininha.");
                       },
                       300},
        WholeLinesCase{"robust_word_longer_than_a_line",
                       [] { return flat("Ingredientes: " + QString(70, QChar('W')) + " fim"); },
                       300},
        // The last word of a document that begins with an empty paragraph.
        WholeLinesCase{"robust_rtf_empty_first_paragraph",
                       [] {
                           return fromRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20"
                                          "\\par  Arroz doce com canela\\par\\par}");
                       },
                       400}),
    [](const auto &info) { return std::string(info.param.name); });

// Each line of the picture, rendered as a text of its own, must show in the whole picture
// exactly where it was drawn: nothing drawn later covers it, nothing is cut off at the
// bottom of the picture it was drawn on, and no character of the text is left out.
TEST_P(PictureExportLines, EveryLineIsDrawnWholeAndApart)
{
    const FlatText text = GetParam().text();
    std::vector<QPoint> at;
    const richtext::Picture whole = richtext::renderRichTextToPicture(text, GetParam().width, &at);
    ASSERT_FALSE(whole.image.isNull());

    // Everything up to the last character that is not blank is drawn, except line ends.
    qsizetype end = text.text.size();
    while (end > 0 && text.text[end - 1].unicode() <= 32) {
        --end;
    }
    std::vector<qsizetype> drawn;
    for (qsizetype i = 0; i < end; ++i) {
        if (text.text[i] != u'\r' && text.text[i] != u'\n') {
            drawn.push_back(i);
        }
    }
    ASSERT_EQ(at.size(), drawn.size()) << "characters drawn";

    for (std::size_t first = 0; first < drawn.size();) {
        std::size_t last = first;
        while (last + 1 < drawn.size() && at[last + 1].y() == at[first].y()) {
            ++last;
        }
        const FlatText line = slice(text, drawn[first], drawn[last] + 1);
        const QPoint origin = at[first];
        first = last + 1;

        const richtext::Picture alone = richtext::renderRichTextToPicture(line, GetParam().width);
        ASSERT_FALSE(alone.image.isNull()) << line.text.toStdString();
        const QImage &a = alone.image;
        bool cut = false;
        for (int x = 0; x < a.width(); ++x) {
            cut = cut || inked(a, x, a.height() - 1);
        }
        EXPECT_FALSE(cut) << "\"" << line.text.toStdString() << "\" reaches the picture's bottom";
        cut = false;
        for (int y = 0; y < a.height(); ++y) {
            cut = cut || inked(a, a.width() - 1, y);
        }
        EXPECT_FALSE(cut) << "\"" << line.text.toStdString() << "\" reaches the right edge";
        int covered = 0;
        for (int y = 0; y < a.height(); ++y) {
            const int wy = y - 5 + origin.y();
            for (int x = 0; x < a.width(); ++x) {
                if (inked(a, x, y)
                    && (wy < 0 || wy >= whole.image.height()
                        || whole.image.pixel(x, wy) != a.pixel(x, y))) {
                    ++covered;
                }
            }
        }
        EXPECT_EQ(covered, 0) << "pixels of \"" << line.text.toStdString()
                              << "\" missing from the whole picture";
    }
}

TEST(PictureExport, AllocatesThePictureOnceWhateverTheLength)
{
    // 300 lines of 20 pixels are 30 strips; a picture grown strip by strip makes two images
    // for each. Image data carry a serial number that counts every one made.
    QString lines;
    for (int i = 0; i < 300; ++i) {
        lines += QStringLiteral("linha %1\r\n").arg(i % 10);
    }
    const FlatText text = flat(lines + "fim");
    (void)richtext::renderRichTextToPicture(flat("linha 0123456789 fim"), 400); // glyph caches
    const auto serial = [] { return QImage(1, 1, QImage::Format_RGB32).cacheKey() >> 32; };
    const qint64 before = serial();
    const richtext::Picture picture = richtext::renderRichTextToPicture(text, 400);
    const qint64 made = serial() - before - 1;
    EXPECT_GE(picture.height, 30 * 200);
    EXPECT_LE(made, 3) << "images made while rendering";
}

TEST(PictureExport, PictureTooLargeForAJpegIsNeitherLaidOutToTheEndNorAllocated)
{
    // 4,000 lines of 20 pixels pass the 65,500 pixels a JPEG side may have; 20,000 lines of a
    // hostile list would take gigabytes. The picture keeps a size and stays null, as stacking
    // does when the sum passes the limit.
    QString lines;
    for (int i = 0; i < 4000; ++i) {
        lines += QStringLiteral("x\r\n");
    }
    std::vector<QPoint> drawn;
    const auto serial = [] { return QImage(1, 1, QImage::Format_RGB32).cacheKey() >> 32; };
    const qint64 before = serial();
    const richtext::Picture tall =
        richtext::renderRichTextToPicture(flat(lines + "x"), 800, &drawn);
    EXPECT_LE(serial() - before - 1, 1) << "images made besides the pixel fonts are measured on";
    EXPECT_TRUE(tall.image.isNull());
    EXPECT_EQ(tall.width, 800);
    EXPECT_GT(tall.height, 65500);
    EXPECT_TRUE(drawn.empty());

    const richtext::Picture half = richtext::renderRichTextToPicture(flat(lines.left(6000)), 800);
    ASSERT_FALSE(half.image.isNull());
    EXPECT_TRUE(richtext::stackPictures(half, half).image.isNull());
    EXPECT_EQ(richtext::stackPictures(half, half).height, 2 * half.height);
    EXPECT_FALSE(richtext::fitsAPicture(20000, 20000)) << "more pixels than the programs open";
    EXPECT_TRUE(richtext::fitsAPicture(1600, 62000));
}

// --- Text height.

struct HeightCase
{
    const char *name;
    FlatText text;
    int height;
};

const HeightCase heightCases[] = {
    {"nominal_empty", flat(""), 0},
    {"nominal_seventy_characters_are_one_open_line", flat(QString(70, 'a')), 0},
    {"nominal_line_end_at_the_71st_character", flat(QString(71, 'a')), 20},
    {"nominal_cr_counts_with_its_own_size", flat("a") + flat("\r", arial(20)) + flat("\nb"), 30},
    {"nominal_last_line_without_cr_adds_nothing", flat("a\r\nb\r\nc"), 40},
    {"robust_lf_counts_only_when_budget_is_spent", flat(QString(70, 'a') + "\n"), 20},
};

class TextHeight : public ::testing::TestWithParam<HeightCase>
{
};
INSTANTIATE_TEST_SUITE_P(Richtext, TextHeight, ::testing::ValuesIn(heightCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(TextHeight, SumsLineSteps)
{
    EXPECT_EQ(richtext::estimateTextHeight(GetParam().text), GetParam().height);
}
