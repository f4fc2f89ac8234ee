/*
 * Writes a QTextDocument as RTF in two passes. The first walks the blocks and fragments to gather
 * fonts and colours, because the header tables must stand before the text that refers to them by
 * index. The second writes each paragraph's properties, its runs and a closing \par, with only
 * those character control words that differ from the state already set. A flag carried through the
 * writing functions records that a control word is still open, so that the next text is parted
 * from it by one blank.
 */
#include "richtext/RtfWriter.h"

#include "richtext/Jpeg.h"
#include "text/Cp1252.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <vector>

namespace richtext {

namespace {

// What the RTF text has set so far, to write only the changes.
struct RunState
{
    int font = 0;
    int halfPoints = 24;
    int color = 0;
    int highlight = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    friend bool operator==(const RunState &, const RunState &) = default;
};

class Writer
{
public:
    explicit Writer(const QTextDocument &document) : m_document(document) {}

    std::string write();

private:
    void collectTables();
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    RunState stateOf(const QTextCharFormat &format);
    void switchTo(const RunState &next);
    void writeParagraphProperties(const QTextBlock &block);
    void writeText(const QString &text);
    void writeImage(const QTextImageFormat &format);
    void word(const char *name, int param);
    void word(const char *name);

    const QTextDocument &m_document;
    std::string m_out;
    std::vector<QString> m_fonts;
    std::vector<QColor> m_colors; // entry 0, automatic, is not stored
    int m_symbolFont = -1;
    // Font and size go out with the first run whatever they are: readers differ in their
    // defaults.
    RunState m_state{-1, -1};
    bool m_pendingSpace = false; // a control word was written; text needs a delimiter
};

QString familyOf(const QTextCharFormat &format, const QFont &defaultFont)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        return families.first();
    }
    return defaultFont.family();
}

int Writer::fontIndex(const QString &family)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == family) {
            return static_cast<int>(i);
        }
    }
    m_fonts.push_back(family);
    return static_cast<int>(m_fonts.size() - 1);
}

// Compares red, green and blue only, since \colortbl has no alpha. The result is one above the
// position in m_colors, as entry 0 is the automatic colour: the first colour stored gets 1.
int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        if ((m_colors[i].rgb() & 0xFFFFFF) == rgb) {
            return static_cast<int>(i) + 1;
        }
    }
    m_colors.push_back(color);
    return static_cast<int>(m_colors.size());
}

// Also registers the font and colours it meets, which is why collectTables() calls it and drops
// the result. In the second pass the same formats find their entries again, so the tables already
// written stay complete.
RunState Writer::stateOf(const QTextCharFormat &format)
{
    const QFont defaultFont = m_document.defaultFont();
    RunState s;
    s.font = fontIndex(familyOf(format, defaultFont));
    double points = format.fontPointSize();
    // An unset size reads as 0 and falls back to the default font, then to 12 pt if that font is
    // sized in pixels.
    if (points <= 0) {
        points = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 12.0;
    }
    // 10.5 pt becomes 21. The lower bound keeps a tiny size from rounding to \fs0.
    s.halfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
    if (format.foreground().style() != Qt::NoBrush) {
        s.color = colorIndex(format.foreground().color());
    }
    if (format.background().style() != Qt::NoBrush) {
        s.highlight = colorIndex(format.background().color());
    }
    // RTF has bold only as on or off: DemiBold (600) and heavier count as bold, Medium (500) does
    // not.
    s.bold = format.fontWeight() > QFont::Medium;
    s.italic = format.fontItalic();
    s.underline = format.fontUnderline();
    s.strikeout = format.fontStrikeOut();
    return s;
}

void Writer::collectTables()
{
    // Font 0 is the document's default font, so that \deff0 means what the document means.
    fontIndex(m_document.defaultFont().family());
    bool bullets = false;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        // write() applies a block's own format only before the \par that leads into it, so the
        // first block's is not used and stays out of the tables.
        if (block != m_document.begin()) {
            stateOf(block.charFormat());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            stateOf(it.fragment().charFormat());
        }
        if (block.textList()
            && block.textList()->format().style() != QTextListFormat::ListDecimal) {
            bullets = true;
        }
    }
    // Taken only after all fonts are in, so that it cannot clash with one of their numbers: with
    // fonts 0 to 2, the symbol font is 3.
    if (bullets) {
        m_symbolFont = static_cast<int>(m_fonts.size());
    }
}

void Writer::word(const char *name, int param)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "\\%s%d", name, param);
    m_out += buffer;
    m_pendingSpace = true;
}

void Writer::word(const char *name)
{
    m_out += '\\';
    m_out += name;
    m_pendingSpace = true;
}

// Compares with what the RTF text has set, so a run formatted like the one before adds nothing.
// The state carries over from paragraph to paragraph because \pard resets paragraph properties but
// not character ones.
void Writer::switchTo(const RunState &next)
{
    if (next.font != m_state.font) {
        word("f", next.font);
    }
    if (next.halfPoints != m_state.halfPoints) {
        word("fs", next.halfPoints);
    }
    if (next.color != m_state.color) {
        word("cf", next.color);
    }
    if (next.highlight != m_state.highlight) {
        word("highlight", next.highlight);
    }
    if (next.bold != m_state.bold) {
        next.bold ? word("b") : word("b", 0);
    }
    if (next.italic != m_state.italic) {
        next.italic ? word("i") : word("i", 0);
    }
    if (next.underline != m_state.underline) {
        next.underline ? word("ul") : word("ulnone");
    }
    if (next.strikeout != m_state.strikeout) {
        next.strikeout ? word("strike") : word("strike", 0);
    }
    m_state = next;
}

void Writer::writeParagraphProperties(const QTextBlock &block)
{
    // Clears what the previous paragraph set, so that only values other than the defaults need
    // writing below.
    word("pard");
    const QTextBlockFormat format = block.blockFormat();
    if (const QTextList *list = block.textList()) {
        const QTextListFormat listFormat = list->format();
        const int level = std::clamp(listFormat.indent(), 1, 9);
        if (listFormat.style() == QTextListFormat::ListDecimal) {
            // itemNumber() counts from 0. The number goes out as literal text in \pntext for
            // readers that do not know the \pn group after it.
            const int number = list->itemNumber(block) + 1;
            m_out += "{\\pntext\\f0 " + std::to_string(number) + ".\\tab}";
            m_out += "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
        } else {
            m_out += "{\\pntext\\f" + std::to_string(m_symbolFont) + "\\'B7\\tab}";
            m_out += "{\\*\\pn\\pnlvlblt\\pnf" + std::to_string(m_symbolFont)
                     + "\\pnindent0{\\pntxtb\\'B7}}";
        }
        m_pendingSpace = false;
        // The marker hangs 360 twips left of the text: level 2 has its text at 720 and its marker
        // at 360.
        word("fi", -360);
        word("li", 360 * level);
    } else {
        // 15 twips to a pixel (1440 per inch at 96 dpi), the factor DocumentSink divides by when
        // reading: 40 px becomes \li600.
        const auto twips = [](double px) { return static_cast<int>(std::lround(px * 15)); };
        if (format.leftMargin() != 0) {
            word("li", twips(format.leftMargin()));
        }
        if (format.textIndent() != 0) {
            word("fi", twips(format.textIndent()));
        }
    }
    if (format.rightMargin() > 0) {
        word("ri", static_cast<int>(std::lround(format.rightMargin() * 15)));
    }
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter) {
        word("qc");
    } else if (align & Qt::AlignJustify) {
        word("qj");
    } else if (align & Qt::AlignRight) {
        word("qr");
    }
}

void Writer::writeText(const QString &text)
{
    appendRtfText(m_out, text, m_pendingSpace);
}

void Writer::writeImage(const QTextImageFormat &format)
{
    const QVariant resource =
        m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image = resource.value<QImage>();
    // The resource may hold encoded file bytes instead of a decoded image. A picture that can be
    // had neither way is left out.
    if (image.isNull()) {
        image.loadFromData(resource.toByteArray());
    }
    if (image.isNull()) {
        return;
    }
    std::string bytes;
    const char *kind = "pngblip";
    if (format.name().endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || format.name().endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive)) {
        bytes = encodeJpeg(image);
        kind = "jpegblip";
    }
    // Reached for names without a JPEG ending and when the encoder returns nothing, so kind is set
    // again to match the bytes.
    if (bytes.empty()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
        kind = "pngblip";
    }
    // The size set in the format wins over the pixel size; without one, an image 200 pixels wide
    // gets \picwgoal3000.
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    m_out += "{\\pict\\";
    m_out += kind;
    m_out += "\\picw" + std::to_string(image.width()) + "\\pich" + std::to_string(image.height());
    m_out += "\\picwgoal" + std::to_string(std::lround(width * 15));
    // The line break also ends \pichgoal; without it the first hex digits could be read as part of
    // the number.
    m_out += "\\pichgoal" + std::to_string(std::lround(height * 15)) + "\r\n";
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        m_out += digits[b >> 4];
        m_out += digits[b & 15];
        if (i % 64 == 63) {
            m_out += "\r\n";
        }
    }
    m_out += "}";
    m_pendingSpace = false;
}

std::string Writer::write()
{
    collectTables();
    m_out.reserve(1024 + static_cast<std::size_t>(m_document.characterCount()) * 2);
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        m_out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        // The blank after \fcharset0 already ends that word; a second one would become part of the
        // font name.
        m_pendingSpace = false;
        writeText(m_fonts[i]);
        m_out += ";}";
    }
    if (m_symbolFont >= 0) {
        m_out += "{\\f" + std::to_string(m_symbolFont) + "\\fnil\\fcharset2 Symbol;}";
    }
    // The lone semicolon is entry 0, the automatic colour, which is why colorIndex() counts from
    // 1.
    m_out += "}\r\n{\\colortbl ;";
    for (const QColor &color : m_colors) {
        m_out += "\\red" + std::to_string(color.red()) + "\\green" + std::to_string(color.green())
                 + "\\blue" + std::to_string(color.blue()) + ";";
    }
    m_out += "}\r\n\\viewkind4\\uc1";
    m_pendingSpace = true;

    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        writeParagraphProperties(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            switchTo(stateOf(format));
            if (format.isImageFormat()) {
                const QString text = fragment.text();
                // Equal images side by side share one fragment with a placeholder character for
                // each, so the picture is written once per character.
                for (qsizetype i = 0; i < text.size(); ++i) {
                    writeImage(format.toImageFormat());
                }
                continue;
            }
            writeText(fragment.text());
        }
        // The paragraph mark carries the format the next paragraph starts with.
        const QTextBlock next = block.next();
        // This also gives an empty paragraph its format, as it has no fragment to carry one.
        if (next.isValid()) {
            switchTo(stateOf(next.charFormat()));
        }
        m_out += "\\par\r\n";
        m_pendingSpace = false;
    }
    m_out += "}\r\n";
    return m_out;
}

} // namespace

// pendingSpace comes in true when out ends in a control word, and is left true when this text ends
// in one. The caller must hand the same flag to the next call, or text could run into the word
// before it or gain a stray blank.
void appendRtfText(std::string &out, QStringView text, bool &pendingSpace)
{
    const auto plain = [](char16_t c) {
        return c >= 0x20 && c < 0x80 && c != u'\\' && c != u'{' && c != u'}';
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A run of plain characters goes out in one piece.
        if (plain(c)) {
            if (pendingSpace) {
                out += ' ';
                pendingSpace = false;
            }
            qsizetype end = i + 1;
            while (end < text.size() && plain(text[end].unicode())) {
                ++end;
            }
            const std::size_t at = out.size();
            out.resize(at + static_cast<std::size_t>(end - i));
            for (char *to = out.data() + at; i < end; ++i) {
                *to++ = static_cast<char>(text[i].unicode());
            }
            // The copy loop left i at end; stepping back lets the outer ++i land there.
            --i;
            continue;
        }
        switch (c) {
        case u'\r':
            // CR LF makes one break, not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            [[fallthrough]];
        case u'\n':
        case u'\u2028':
        case u'\u2029':
            out += "\\line";
            pendingSpace = true;
            continue;
        case u'\t':
            out += "\\tab";
            pendingSpace = true;
            continue;
        case u'\u00A0':
            out += "\\~";
            // A control symbol ends by itself, unlike a control word; a blank after it would show
            // as text.
            pendingSpace = false;
            continue;
        case u'\u00AD':
            out += "\\-";
            pendingSpace = false;
            continue;
        case u'\u2011':
            out += "\\_";
            pendingSpace = false;
            continue;
        case u'\uFFFC':
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        if (c < 0x80) {
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
            }
            out += static_cast<char>(c);
            continue;
        }
        // '?' is taken to mean that cp1252 has no such character. A real question mark cannot be
        // confused with it, since it went out with the plain run above. An é becomes \'e9.
        const char byte = QChar::isSurrogate(c) ? '?' : text::unicodeToCp1252(c);
        if (byte != '?') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\'%02x", static_cast<unsigned char>(byte));
            out += buffer;
        } else {
            // RTF numbers are signed 16-bit; surrogate halves go out one by one.
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u%d?",
                          static_cast<int>(static_cast<qint16>(c)));
            out += buffer;
        }
    }
}

std::string writeRtf(const QTextDocument &document)
{
    return Writer(document).write();
}

} // namespace richtext
