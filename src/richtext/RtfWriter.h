#pragma once

// Writing a QTextDocument as RTF that WordPad-class readers, Word and LibreOffice open with
// the same text and formatting.

#include <QStringView>

#include <string>

class QTextDocument;

namespace richtext {

// Appends text as the writer writes it: \, { and } escaped, Windows-1252 characters above
// 127 as \'hh, the others as \uN?, tabs as \tab, line breaks (LF, CR, CR LF) and the line
// and paragraph separators as \line, other control characters left out. `pendingSpace`
// says a control word was just written, so that text needs a blank first; it is kept up to
// date.
void appendRtfText(std::string &out, QStringView text, bool &pendingSpace);

// RTF bytes (ASCII; Windows-1252 characters above 127 as \'hh, the others as \uN?), one
// \par per paragraph.
std::string writeRtf(const QTextDocument &document);

} // namespace richtext
