#pragma once

// The attributes of one character as the programs ask for them: the form the HTML
// conversion, the picture export and the formatting toolbar compare and show.

#include <QFont>
#include <QString>
#include <QtGlobal>

class QTextCharFormat;

namespace richtext {

// Colours are 32-bit values: red in the low byte, then green, then blue. A top byte of
// 0x80 marks a system colour whose index is the low byte.
inline constexpr quint32 kWindowTextColor = 0x80000008u;

struct CharAttributes
{
    QString family;
    int size = 0;                     // whole points
    quint32 color = kWindowTextColor; // the automatic colour reads as the window-text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    friend bool operator==(const CharAttributes &, const CharAttributes &) = default;
};

// The attributes a character of this format shows; what the format leaves open is taken
// from the document's default font.
CharAttributes attributesOf(const QTextCharFormat &format, const QFont &defaultFont);

// 0x00BBGGRR from a colour and back.
quint32 colorValue(const QColor &color);
// System colours become what they stand for on a white page (the window text is black).
QColor colorFromValue(quint32 value);

} // namespace richtext
