// The RTF reader against documents in the forms WordPad, Word and TextEdit write (written
// by hand after those forms), documents produced by an independent program (LibreOffice,
// from the .source.html beside each lo_ fixture) and malformed input.

#include "richtext/RtfReader.h"
#include "richtext/CharAttributes.h"
#include "richtext/FlatText.h"
#include "richtext/RtfWriter.h"
#include "support/TempDir.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <QStringDecoder>

using richtext::CharAttributes;
using richtext::kWindowTextColor;

namespace {

QString plain(std::string_view rtf)
{
    QTextDocument doc;
    richtext::readRtf(rtf, doc);
    return richtext::plainTextCrLf(doc);
}

std::string fixture(const char *name)
{
    return testsupport::readBytes(testsupport::dataPath(std::string("richtext/") + name));
}

// The attributes of the first character of `needle` in the document's text.
struct Located
{
    richtext::FlatText flat;
    CharAttributes at(const QString &needle) const
    {
        const qsizetype i = flat.text.indexOf(needle);
        EXPECT_GE(i, 0) << needle.toStdString();
        return i < 0 ? CharAttributes{} : flat.attributes[static_cast<std::size_t>(i)];
    }
};

QTextBlock blockWith(const QTextDocument &doc, const QString &needle)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(needle)) {
            return b;
        }
    }
    ADD_FAILURE() << "no paragraph with " << needle.toStdString();
    return {};
}

Qt::Alignment alignmentOf(const QTextBlock &b)
{
    return b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

int listStyleOf(const QTextBlock &b)
{
    return b.textList() ? int(b.textList()->format().style()) : 0;
}

} // namespace

TEST(RtfReader, WordPadDocumentWithPntextBulletsAndAccents)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(fixture("wordpad_bullets.rtf"), doc));
    const Located l{richtext::flatten(doc)};
    EXPECT_EQ(l.flat.text,
              QString::fromUtf8("Feijão Tropeiro\r\nIngredientes:\r\n500 g de feijão\r\n"
                                "farinha de mandioca\r\nSirva quente!"));
    const CharAttributes title = l.at("Feij");
    EXPECT_EQ(title.family, "Arial");
    EXPECT_EQ(title.size, 14);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Tropeiro")), Qt::AlignHCenter);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Ingredientes")), Qt::AlignLeft);
    EXPECT_FALSE(l.at("Ingredientes").bold);
    EXPECT_EQ(l.at("Ingredientes").size, 10);
    // The bullet text of \pntext is the list's own marker, not text.
    EXPECT_EQ(listStyleOf(blockWith(doc, "500 g")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(listStyleOf(blockWith(doc, "farinha")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(blockWith(doc, "500 g").textList(), blockWith(doc, "farinha").textList());
    EXPECT_EQ(listStyleOf(blockWith(doc, "Sirva")), 0);
    EXPECT_EQ(l.at("Sirva").color, 0x0000FFu);
    EXPECT_TRUE(l.at("Sirva").italic);
    EXPECT_EQ(l.at("Ingredientes").color, kWindowTextColor);
}

TEST(RtfReader, LibreOfficeDocumentKeepsTextAndFormatting)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(fixture("lo_recipe.rtf"), doc));
    const Located l{richtext::flatten(doc)};
    EXPECT_EQ(l.flat.text,
              QString::fromUtf8("Bolo de Fubá\r\nIngredientes: itálico, sublinhado, riscado, "
                                "vermelho & 1 < 2.\r\n2 ovos\r\n1 xícara de açúcar\r\nDireita\r\n"
                                "Justificado com euro € e łódź\r\nlinha\r\nquebrada tab"));
    const CharAttributes title = l.at("Bolo");
    EXPECT_EQ(title.family, "Arial");
    EXPECT_EQ(title.size, 18);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(l.at("Ingredientes").family, "Times New Roman");
    EXPECT_FALSE(l.at("Ingredientes").bold);
    EXPECT_TRUE(l.at(QString::fromUtf8("itálico")).italic);
    EXPECT_TRUE(l.at("sublinhado").underline);
    EXPECT_TRUE(l.at("riscado").strikeout);
    EXPECT_EQ(l.at("vermelho").color, 0x0000FFu);
    EXPECT_EQ(l.at(" & 1").color, kWindowTextColor);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Bolo")), Qt::AlignHCenter);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Direita")), Qt::AlignRight);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Justificado")), Qt::AlignJustify);
    EXPECT_EQ(listStyleOf(blockWith(doc, "2 ovos")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(listStyleOf(blockWith(doc, "Direita")), 0);
}

TEST(RtfReader, LibreOfficeNumberedListHighlightHalfPointsAndPictures)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(fixture("lo_lists_pictures.rtf"), doc));
    const Located l{richtext::flatten(doc)};
    EXPECT_EQ(l.flat.text,
              QString::fromUtf8("Verdana 14 meio ponto marcado\r\nprimeiro\r\nsegundo\r\n"
                                "Figura:  e  fim"));
    EXPECT_EQ(l.at("Verdana").family, "Verdana");
    EXPECT_EQ(l.at("Verdana").size, 14);
    EXPECT_EQ(l.at("meio").size, 10); // 10.5 points read as whole points
    EXPECT_EQ(listStyleOf(blockWith(doc, "primeiro")), int(QTextListFormat::ListDecimal));

    int pictures = 0;
    QString highlight;
    for (auto it = blockWith(doc, "Verdana").begin(); !it.atEnd(); ++it) {
        if (it.fragment().text() == "marcado") {
            highlight = it.fragment().charFormat().background().color().name();
        }
    }
    EXPECT_EQ(highlight, "#ffff00");
    std::vector<QSize> sizes;
    for (auto it = blockWith(doc, "Figura").begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
            ++pictures;
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                    .value<QImage>();
            sizes.push_back(image.size());
        }
    }
    EXPECT_EQ(pictures, 2) << "the PNG and the JPEG, and no metafile copy of them";
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(40, 20), QSize(30, 30)}));
}

TEST(RtfReader, WordStyleDocumentSkipsHeadersTablesAndFieldCodes)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(fixture("word_style.rtf"), doc));
    const Located l{richtext::flatten(doc)};
    EXPECT_EQ(l.flat.text, QString::fromUtf8("Mousse de Maracujá\r\n1 lata de leite condensado\r\n"
                                             "suco de maracujá\r\nBata tudo no liquidificador.\r\n"
                                             "Custa 10€ – veja o site"));
    const CharAttributes title = l.at("Mousse");
    EXPECT_EQ(title.family, "Verdana");
    EXPECT_EQ(title.size, 16);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.color, 0xFF0000u);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Mousse")), Qt::AlignHCenter);
    // \ls1 is a bullet list (\levelnfc23), \ls2 a numbered one.
    EXPECT_EQ(listStyleOf(blockWith(doc, "1 lata")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(blockWith(doc, "1 lata").textList(), blockWith(doc, "suco").textList());
    EXPECT_TRUE(l.at("suco").italic);
    EXPECT_EQ(listStyleOf(blockWith(doc, "Bata")), int(QTextListFormat::ListDecimal));
    EXPECT_TRUE(l.at(" no liquid").underline);
    EXPECT_FALSE(l.at("Bata").underline);
    EXPECT_TRUE(l.at("Custa").strikeout);
    EXPECT_EQ(l.at("Custa").color, 0x0000C0u);
    EXPECT_EQ(alignmentOf(blockWith(doc, "Custa")), Qt::AlignJustify);
    EXPECT_TRUE(l.at("o site").underline);
}

TEST(RtfReader, NestedTableCellsAreFlattenedIntoTheirOuterCell)
{
    // A report generator's document in code page 1251: a table whose second cell holds a
    // table of two rows, one inner cell of two paragraphs, and the copy of the inner
    // table that writers offer readers without nested tables.
    const std::string rtf = fixture("nested_table.rtf");
    const QString expected = QString::fromUtf8("Звіт про рецепти\r\n"
                                               "Борщ український\tСклад:\r\n"
                                               "буряк\tдва\r\nсередні\t\r\n"
                                               "капуста\tпів качана\t\r\n"
                                               "Варити годину.\t\r\n"
                                               "Смачного!");
    EXPECT_EQ(plain(rtf), expected);
    EXPECT_EQ(richtext::rtfToPlainText(rtf), expected);
}

TEST(RtfReader, TextEditDocumentWithBackslashParagraphsAndFlatFontTable)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(fixture("textedit.rtf"), doc));
    const Located l{richtext::flatten(doc)};
    EXPECT_EQ(l.flat.text, QString::fromUtf8("Cuscuz Paulista\r\nIngredientes: pão\r\n"
                                             "farinha de milho\r\nsardinha\r\nPronto em 30 min."));
    EXPECT_EQ(l.at("Cuscuz").family, "Helvetica-Bold");
    EXPECT_EQ(l.at("Cuscuz").size, 14);
    EXPECT_EQ(l.at("Ingredientes").family, "Helvetica");
    EXPECT_EQ(alignmentOf(blockWith(doc, "Cuscuz")), Qt::AlignHCenter);
    EXPECT_EQ(listStyleOf(blockWith(doc, "farinha")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(listStyleOf(blockWith(doc, "sardinha")), int(QTextListFormat::ListDisc));
    EXPECT_EQ(l.at("sardinha").color, 0x0700FBu);
    EXPECT_EQ(listStyleOf(blockWith(doc, "Pronto")), 0);
}

// --- Control words, destinations and characters.

struct TextCase
{
    const char *name;
    std::string_view rtf;
    const char *text; // UTF-8
};

const TextCase textCases[] = {
    {"nominal_hex_escapes_in_1252", "{\\rtf1\\ansi P\\'e3o \\'80 \\'93x\\'94}", "Pão € “x”"},
    {"nominal_unicode_with_fallback", "{\\rtf1\\uc1 a\\u322?b\\u-10180?\\u-8336?c}", "ałb🍰c"},
    {"nominal_uc2_skips_two", "{\\rtf1\\uc2 \\u322\\'6c\\'6cx}", "łx"},
    {"nominal_uc0_skips_nothing", "{\\rtf1\\uc0\\u322 x}", "łx"},
    {"nominal_uc_is_group_scoped", "{\\rtf1{\\uc2 \\u322 ab}\\u322?c}", "łłc"},
    {"nominal_skip_counts_hex_escape", "{\\rtf1\\u233\\'e9x}", "éx"},
    {"nominal_special_symbols", "{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\}", "a\u00a0b\u00adc\u2011d{}\\"},
    {"nominal_named_characters",
     "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\tab.}", "—–•‘’“”\t."},
    {"nominal_line_break", "{\\rtf1 a\\line b}", "a\r\nb"},
    {"nominal_ansicpg_1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "Аб"},
    {"nominal_fcharset_of_font",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
     "\\f0\\'e3 \\f1\\'e3}",
     "ã ă"},
    {"nominal_gbk_font_charset",
     "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'ce\\'c4}",
     "中文"},
    {"nominal_gbk_second_byte_plain_ascii",
     "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'81@x}", "丂x"},
    {"nominal_shift_jis_second_byte_plain_ascii",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'83A\\'93\\'fa}", "ア日"},
    {"nominal_mac_japanese_ansicpg", "{\\rtf1\\mac\\ansicpg10001 \\'93\\'fa\\'96\\'7b}", "日本"},
    {"nominal_mac_japanese_font_charset",
     "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset78 Osaka;}}\\f0 \\'93\\'fa\\'96\\'7b}", "日本"},
    {"nominal_blank_before_table_destinations",
     "{\\rtf1\\ansi{ \\fonttbl{\\f0 Arial;}}{  \\colortbl;\\red255\\green0\\blue0;}\\f0 texto{ "
     "\\b x}}",
     "texto x"},
    {"nominal_unknown_word_skipped", "{\\rtf1 a\\foo b\\bar12 c}", "abc"},
    {"nominal_starred_destination_skipped", "{\\rtf1 a{\\*\\foo hidden{\\x more}}b}", "ab"},
    {"nominal_tables_and_info_skipped",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 "
     "Normal;}}"
     "{\\info{\\title T}{\\author A}}{\\header H}{\\footer F}x}",
     "x"},
    {"nominal_field_result_kept",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt site}} ok}", "site ok"},
    {"nominal_word_list_text_skipped", "{\\rtf1 {\\listtext\\f1 \\'b7\\tab}\\ls1 item\\par}",
     "item"},
    {"nominal_backslash_newline_is_paragraph", "{\\rtf1 a\\\r\nb}", "a\r\nb"},
    {"nominal_cr_lf_in_source_ignored", "{\\rtf1 a\r\nb\n c}", "ab c"},
    {"nominal_text_after_document_ignored", "{\\rtf1 a}trailing", "a"},
    {"robust_not_closed", "{\\rtf1 abc\\par def", "abc\r\ndef"},
    {"robust_truncated_in_hex_escape", "{\\rtf1 abc\\'e", "abc"},
    {"robust_truncated_after_backslash", "{\\rtf1 abc\\", "abc"},
    {"robust_truncated_in_picture", "{\\rtf1 a{\\pict\\pngblip 89504e47", "a"},
    {"robust_bad_hex_escape", "{\\rtf1 a\\'zzb}", "azzb"},
    {"robust_too_many_closing_braces", "{\\rtf1 a}}}b", "a"},
    {"robust_huge_numbers",
     "{\\rtf1\\fs999999999999999999999 a\\u99999999999 b\\f-99999999999 c\\cf2147483648 d\\uc99999 "
     "e}",
     "acde"}, // b is the fallback of the (invalid) \u
    {"robust_huge_bin_length", "{\\rtf1 a\\bin999999999999 xyz}", "a"},
    {"robust_list_level_at_the_lowest_number", "{\\rtf1{\\*\\pn\\pnlvl-99999999999\\pnlvlblt}a}",
     "a"},
    {"robust_bin_in_skipped_group", "{\\rtf1 a{\\*\\foo\\bin1 {}b}", "ab"},
    {"robust_control_word_too_long",
     "{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz b}", "ab"},
    {"robust_control_characters_dropped", "{\\rtf1 a\\'0d\\'0ab\\u13?\\u0?c}", "abc"},
    {"robust_empty_document", "{\\rtf1}", ""},
    {"robust_corrupt_picture_skipped", "{\\rtf1 a{\\pict\\jpegblip ffd8ffe000}b}", "ab"},
};

class RtfText : public ::testing::TestWithParam<TextCase>
{
};
INSTANTIATE_TEST_SUITE_P(Richtext, RtfText, ::testing::ValuesIn(textCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(RtfText, ReadsTheExpectedText)
{
    EXPECT_EQ(plain(GetParam().rtf), QString::fromUtf8(GetParam().text));
    // The fast plain-text reader agrees with the document reader.
    EXPECT_EQ(richtext::rtfToPlainText(GetParam().rtf), QString::fromUtf8(GetParam().text));
}

TEST(RtfReader, EveryCodePageItDecodesHasAConverterHere)
{
    for (const int codePage : richtext::readerCodePages()) {
        SCOPED_TRACE(codePage);
        const char *name = richtext::converterNameOfCodePage(codePage);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(QStringDecoder(name).isValid()) << name;
    }
}

TEST(RtfReader, ParagraphsFollowTheirPar)
{
    EXPECT_EQ(plain("{\\rtf1 A\\par B\\par}"), QString("A\r\nB"));
    EXPECT_EQ(plain("{\\rtf1 A\\par\\par}"), QString("A\r\n"));
    EXPECT_EQ(plain("{\\rtf1 A\\par B}"), QString("A\r\nB"));
}

TEST(RtfReader, NoRtfAtAllIsRefused)
{
    QTextDocument doc;
    doc.setPlainText("old");
    EXPECT_FALSE(richtext::readRtf("just text", doc));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_FALSE(richtext::readRtf("", doc));
    EXPECT_TRUE(richtext::rtfToPlainText("{\\rt").isEmpty());
    EXPECT_TRUE(richtext::readRtf("  \r\n{\\rtf1 ok}", doc));
}

TEST(RtfReader, DeepNestingNeitherCrashesNorLosesText)
{
    const std::size_t depth = 200000;
    std::string rtf = "{\\rtf1 a";
    rtf += std::string(depth, '{') + "\\b deep" + std::string(depth, '}') + " z}";
    EXPECT_EQ(plain(rtf), QString("adeep z"));
    std::string unclosed = "{\\rtf1 a" + std::string(depth, '{') + "x";
    EXPECT_EQ(plain(unclosed), QString("ax"));
}

TEST(RtfReader, GroupsRestoreCharacterFormatting)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs20 a{\\b\\i\\fs40 b}c\\plain d}", doc));
    const richtext::FlatText f = richtext::flatten(doc);
    ASSERT_EQ(f.text, QString("abcd"));
    EXPECT_FALSE(f.attributes[0].bold);
    EXPECT_TRUE(f.attributes[1].bold);
    EXPECT_TRUE(f.attributes[1].italic);
    EXPECT_EQ(f.attributes[1].size, 20);
    EXPECT_FALSE(f.attributes[2].bold);
    EXPECT_EQ(f.attributes[2].size, 10);
    EXPECT_EQ(f.attributes[3].size, 12); // \plain: the default 12 points
}

TEST(RtfReader, FontSizesStopAtWhatWordProcessorsAllow)
{
    // 1638 points is the largest size a word processor offers; a larger one only makes a
    // picture export of a few words enormous.
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf("{\\rtf1\\fs999999999 a\\fs3276 b\\fs3277 c\\fs3274 d}", doc));
    const richtext::FlatText f = richtext::flatten(doc);
    ASSERT_EQ(f.text, QString("abcd"));
    EXPECT_EQ(f.attributes[0].size, 1638);
    EXPECT_EQ(f.attributes[1].size, 1638);
    EXPECT_EQ(f.attributes[2].size, 1638);
    EXPECT_EQ(f.attributes[3].size, 1637);
}

TEST(RtfReader, AutomaticColourEntryAndUnderlineVariants)
{
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}\\cf0 a\\cf1 b\\cf9 c"
                                  "\\cf0\\uld d\\ulnone e\\ulwave f\\ul0 g}",
                                  doc));
    const richtext::FlatText f = richtext::flatten(doc);
    ASSERT_EQ(f.text, QString("abcdefg"));
    EXPECT_EQ(f.attributes[0].color, kWindowTextColor);
    EXPECT_EQ(f.attributes[1].color, 0u);               // black, chosen explicitly
    EXPECT_EQ(f.attributes[2].color, kWindowTextColor); // no such entry
    EXPECT_TRUE(f.attributes[3].underline);
    EXPECT_FALSE(f.attributes[4].underline);
    EXPECT_TRUE(f.attributes[5].underline);
    EXPECT_FALSE(f.attributes[6].underline);
}

namespace {

// A layout that lays nothing out and adds up the characters the document reports changed.
class ChangeCounter : public QAbstractTextDocumentLayout
{
public:
    explicit ChangeCounter(QTextDocument *doc) : QAbstractTextDocumentLayout(doc) {}
    long long changed = 0;

    void draw(QPainter *, const PaintContext &) override {}
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int charsAdded) override { changed += charsAdded; }
};

} // namespace

TEST(RtfReader, LongListsCostWorkInProportionToTheirLength)
{
    // Qt reports every item of a list as changed each time one joins it. The characters the
    // document reports changed while it is read are the work done on it: twice the items
    // must be about twice that work, not four times.
    struct Kind
    {
        const char *name;
        std::string head;
        std::string item;
        QTextListFormat::Style style;
    };
    const Kind kinds[] = {
        {"pn_bullets", "", "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item\\par ",
         QTextListFormat::ListDisc},
        {"pn_numbers", "", "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}item\\par ",
         QTextListFormat::ListDecimal},
        {"ls_numbers",
         "{\\*\\listtable{\\list\\listid7{\\listlevel\\levelnfc0}}}"
         "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}",
         "\\pard\\ls1 item\\par ", QTextListFormat::ListDecimal},
    };
    const auto read = [](const Kind &kind, int items, QTextDocument &doc) {
        std::string rtf = "{\\rtf1" + kind.head;
        for (int i = 0; i < items; ++i) {
            rtf += kind.item;
        }
        rtf += "}";
        auto *counter = new ChangeCounter(&doc);
        doc.setDocumentLayout(counter); // the document owns it
        EXPECT_TRUE(richtext::readRtf(rtf, doc));
        return counter->changed;
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        QTextDocument once;
        QTextDocument twice;
        const long long workOnce = read(kind, 2000, once);
        const long long workTwice = read(kind, 4000, twice);
        EXPECT_LE(workTwice, workOnce * 5 / 2);
        // Every paragraph is still an item of its kind; numbers count up to a thousand.
        ASSERT_EQ(twice.blockCount(), 4000);
        int items = 0;
        for (QTextBlock b = twice.begin(); b.isValid(); b = b.next()) {
            items += listStyleOf(b) == int(kind.style) ? 1 : 0;
        }
        EXPECT_EQ(items, 4000);
        if (kind.style == QTextListFormat::ListDecimal) {
            const QTextBlock thousandth = twice.findBlockByNumber(999);
            EXPECT_EQ(thousandth.textList()->itemText(thousandth), "1000.");
        }
    }
}

TEST(RtfReader, LongBulletListLooksLikeOneList)
{
    // The reader holds a long bullet list as several lists; drawn, it must not show where.
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    QTextDocument one;
    QTextCursor cursor(&one);
    QTextCharFormat arial;
    arial.setFontFamilies(QStringList{"Arial"});
    arial.setFontPointSize(10);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    for (int i = 0; i < 40; ++i) {
        rtf += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}item " + std::to_string(i)
               + "\\par ";
        if (i > 0) {
            cursor.insertBlock(cursor.blockFormat(), arial); // stays in the list
        } else {
            cursor.setCharFormat(arial);
            cursor.createList(bullets);
        }
        cursor.insertText(QStringLiteral("item %1").arg(i), arial);
    }
    QTextDocument read;
    ASSERT_TRUE(richtext::readRtf(rtf + "}", read));
    ASSERT_EQ(read.blockCount(), 40);
    ASSERT_NE(read.firstBlock().textList(), read.lastBlock().textList()) << "one list after all";
    const auto draw = [](QTextDocument &doc) {
        doc.setTextWidth(300);
        QImage image(300, static_cast<int>(doc.size().height()) + 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.drawContents(&painter);
        return image;
    };
    EXPECT_EQ(draw(read), draw(one));
}

TEST(RtfReader, SurvivesEveryTruncationAndByteFlipOfARealDocument)
{
    // Cheap fuzzing: every prefix, and a damaged byte at many places, must read without
    // crashing (the sanitizer build turns memory faults into failures).
    const std::string source = fixture("lo_lists_pictures.rtf");
    QTextDocument doc;
    for (std::size_t n = 0; n < source.size(); n += 97) {
        richtext::readRtf(std::string_view(source).substr(0, n), doc);
    }
    const char flips[] = {'{', '}', '\\', '\'', '0', 'z', '\0'};
    for (std::size_t i = 0; i < source.size(); i += 211) {
        std::string damaged = source;
        damaged[i] = flips[i % sizeof flips];
        richtext::readRtf(damaged, doc);
        richtext::rtfToPlainText(damaged);
    }
    SUCCEED();
}
