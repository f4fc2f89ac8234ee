#include "richtext/HtmlExport.h"

#include "richtext/FlatText.h"
#include "text/Cp1252.h"

namespace richtext {

namespace {

const QLatin1String kClosing("</FONT></B></I></U></STRIKEOUT>");

void appendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case u'<':
        out += QLatin1String("&lt;");
        break;
    case u'>':
        out += QLatin1String("&gt;");
        break;
    case u'&':
        out += QLatin1String("&amp;");
        break;
    default:
        out += c;
        break;
    }
}

} // namespace

CharAttributes neutralFont()
{
    CharAttributes font;
    font.family = QStringLiteral("MS Sans Serif");
    font.size = 8;
    font.color = kWindowTextColor;
    return font;
}

QString colorToHtml(quint32 color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString fontToHtml(const CharAttributes &font)
{
    QString out = QStringLiteral("<FONT style=\"font-size:");
    out += QString::number(font.size + 2);
    out += QLatin1String("px;font-family:");
    // A family name is text too: a quote or bracket in it must not end the attribute.
    for (const QChar c : font.family) {
        if (c == u'"') {
            out += QLatin1String("&quot;");
        } else {
            appendEscaped(out, c);
        }
    }
    out += QLatin1String(";color:");
    out += colorToHtml(font.color);
    out += QLatin1String("\">");
    if (font.bold) {
        out += QLatin1String("<B>");
    }
    if (font.italic) {
        out += QLatin1String("<I>");
    }
    if (font.underline) {
        out += QLatin1String("<U>");
    }
    if (font.strikeout) {
        out += QLatin1String("<STRIKEOUT>");
    }
    return out;
}

bool sameFont(const CharAttributes &a, const CharAttributes &b)
{
    return a == b;
}

QString richTextToHtml(const FlatText &text)
{
    QString out = QStringLiteral("<HTML><HEAD><TITLE></TITLE></HEAD><BODY>");
    CharAttributes current = neutralFont();
    out += fontToHtml(current);
    const qsizetype n = text.text.size();
    out.reserve(out.size() + n * 2);
    for (qsizetype i = 0; i < n; ++i) {
        const CharAttributes &here = text.attributes[static_cast<std::size_t>(i)];
        if (!sameFont(here, current)) {
            current = here;
            out += kClosing;
            out += QLatin1Char(' ');
            out += fontToHtml(current);
        }
        const QChar c = text.text[i];
        if (c == u'\n') {
            out += QLatin1String("<BR>");
        }
        appendEscaped(out, c);
    }
    out += kClosing;
    out += QLatin1String("</BODY></HTML>");
    return out;
}

std::string htmlToCp1252(const QString &html)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(html.size()));
    const std::u32string codePoints = html.toStdU32String();
    for (const char32_t u : codePoints) {
        const char byte = text::unicodeToCp1252(u);
        if (byte == '?' && u != U'?') {
            out += "&#" + std::to_string(static_cast<unsigned long>(u)) + ";";
        } else {
            out += byte;
        }
    }
    return out;
}

} // namespace richtext
