#pragma once

// Reading RTF into a QTextDocument: what Word, WordPad, LibreOffice and TextEdit write.

#include "richtext/RtfCodePages.h"

#include <QString>

#include <functional>
#include <string_view>

class QTextDocument;

namespace richtext {

// Replaces the document's content with the RTF's. Unknown control words and destinations
// are skipped without losing the text around them; malformed, truncated or hostile input
// yields what could be read and never crashes. False only when the input is no RTF at all
// (the document is then left empty).
bool readRtf(std::string_view rtf, QTextDocument &document);

// The plain text of an RTF document without building a QTextDocument: paragraphs and
// line breaks end with CR LF as in RichEdit::plainTextCrLf, pictures are left out.
// Empty when the input is no RTF.
QString rtfToPlainText(std::string_view rtf);

// The same text handed over in pieces as the reader finds it, for a caller that turns it
// into something else at once instead of holding it. False when the input is no RTF.
using PlainTextPiece = std::function<void(std::u16string_view piece)>;
bool readPlainText(std::string_view rtf, const PlainTextPiece &piece);

// Whether the bytes start like an RTF document ("{\rtf", blanks before it allowed).
bool looksLikeRtf(std::string_view bytes);

} // namespace richtext
