#pragma once

// The conversion of a formatted text into a minimal HTML document in which every change of
// font opens a new FONT element with an inline style.

#include "richtext/CharAttributes.h"

#include <QString>

#include <string>

namespace richtext {

struct FlatText;

// The font the conversion starts with: MS Sans Serif, 8 points, window-text colour.
CharAttributes neutralFont();

// "#RRGGBB" from the low, second and third bytes; the top byte is ignored.
QString colorToHtml(quint32 color);
// The opening FONT tag with its style, then <B>, <I>, <U>, <STRIKEOUT> as set.
QString fontToHtml(const CharAttributes &font);
// All seven attributes equal (the family case-sensitively).
bool sameFont(const CharAttributes &a, const CharAttributes &b);

// The whole document. Paragraph ends are written CR, "<BR>", LF. The characters <, > and &
// of the text are written as entities, so that a browser shows them as text.
QString richTextToHtml(const FlatText &text);

// Windows-1252 bytes of an HTML text; characters outside the code page become numeric
// character references, which every browser reads whatever the page's encoding.
std::string htmlToCp1252(const QString &html);

} // namespace richtext
