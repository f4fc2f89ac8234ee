#include "richtext/CharAttributes.h"

#include <QColor>
#include <QTextCharFormat>

namespace richtext {

CharAttributes attributesOf(const QTextCharFormat &format, const QFont &defaultFont)
{
    CharAttributes a;
    const QStringList families = format.fontFamilies().toStringList();
    a.family = !families.isEmpty() && !families.first().isEmpty() ? families.first()
                                                                  : defaultFont.family();
    double points = format.fontPointSize();
    if (points <= 0) {
        points = defaultFont.pointSizeF();
    }
    a.size = points > 0 ? static_cast<int>(points) : 0;
    if (format.foreground().style() != Qt::NoBrush) {
        a.color = colorValue(format.foreground().color());
    }
    a.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() > QFont::Medium
                                                         : defaultFont.weight() > QFont::Medium;
    a.italic =
        format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    a.underline = format.hasProperty(QTextFormat::FontUnderline)
                          || format.hasProperty(QTextFormat::TextUnderlineStyle)
                      ? format.fontUnderline()
                      : defaultFont.underline();
    a.strikeout = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut()
                                                                 : defaultFont.strikeOut();
    return a;
}

quint32 colorValue(const QColor &color)
{
    const QRgb rgb = color.rgb();
    return static_cast<quint32>(qRed(rgb)) | (static_cast<quint32>(qGreen(rgb)) << 8)
           | (static_cast<quint32>(qBlue(rgb)) << 16);
}

QColor colorFromValue(quint32 value)
{
    if ((value >> 24) == 0x80) {
        // System colours: on a white page only the window text (index 8) is in use.
        return value == kWindowTextColor ? QColor(Qt::black) : QColor(Qt::black);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace richtext
