#pragma once

// Writing a QTextDocument as RTF that WordPad-class readers, Word and LibreOffice open with
// the same text and formatting.

#include <string>

class QTextDocument;

namespace richtext {

// RTF bytes (ASCII; Windows-1252 characters above 127 as \'hh, the others as \uN?), one
// \par per paragraph.
std::string writeRtf(const QTextDocument &document);

} // namespace richtext
