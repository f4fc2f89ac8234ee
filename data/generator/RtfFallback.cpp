#include "RtfFallback.h"

#include "text/Cp1252.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextList>

#include <cmath>

namespace demo {

namespace {

void appendEscaped(std::string &out, const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == 0x2028 || c == '\n') {
            out += "\\line ";
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const char byte = text::unicodeToCp1252(c);
            if (byte != '?') {
                static const char hex[] = "0123456789abcdef";
                const auto b = static_cast<unsigned char>(byte);
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
            }
        }
    }
}

int twips(double points)
{
    return static_cast<int>(std::lround(points * 20.0));
}

} // namespace

std::string writeRtf(const QTextDocument &document)
{
    QStringList fonts{document.defaultFont().family()};
    QList<QRgb> colours;
    auto fontIndex = [&](const QString &family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = fonts.size() - 1;
        }
        return i;
    };
    auto colourIndex = [&](QRgb rgb) {
        qsizetype i = colours.indexOf(rgb);
        if (i < 0) {
            colours << rgb;
            i = colours.size() - 1;
        }
        return i + 1; // 0 is the automatic colour
    };

    std::string body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        body += "\\pard";
        if (block.textList() != nullptr) {
            body += "{\\pntext\\f" + std::to_string(fontIndex("Symbol"))
                    + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + std::to_string(fontIndex("Symbol"))
                    + "\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720";
        }
        switch (format.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            body += "\\qc";
            break;
        case Qt::AlignRight:
            body += "\\qr";
            break;
        case Qt::AlignJustify:
            body += "\\qj";
            break;
        default:
            break;
        }
        body += "\\sb" + std::to_string(twips(format.topMargin())) + "\\sa"
                + std::to_string(twips(format.bottomMargin())) + ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const QStringList families = cf.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? fonts.first() : families.first();
            const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : 11.0;
            body += "{\\f" + std::to_string(fontIndex(family)) + "\\fs"
                    + std::to_string(static_cast<int>(std::lround(size * 2)));
            if (cf.fontWeight() >= QFont::Bold) {
                body += "\\b";
            }
            if (cf.fontItalic()) {
                body += "\\i";
            }
            if (cf.hasProperty(QTextFormat::ForegroundBrush)) {
                body += "\\cf" + std::to_string(colourIndex(cf.foreground().color().rgb()));
            }
            body += ' ';
            appendEscaped(body, fragment.text());
            body += '}';
        }
        body += "\\par\r\n";
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i)
               + (fonts[i] == "Symbol" ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        appendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb rgb : colours) {
        out += "\\red" + std::to_string(qRed(rgb)) + "\\green" + std::to_string(qGreen(rgb))
               + "\\blue" + std::to_string(qBlue(rgb)) + ";";
    }
    out += "}\r\n\\viewkind4\\uc1\r\n" + body + "}\r\n";
    return out;
}

} // namespace demo
