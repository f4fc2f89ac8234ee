#pragma once

// A document as the programs walk it: the plain text with CR LF paragraph ends and the
// attributes of every character of that text.

#include "richtext/CharAttributes.h"

#include <QString>
#include <QStringList>
#include <QTextOption>

#include <vector>

class QTextDocument;

namespace richtext {

struct FlatText
{
    // Paragraphs and line breaks end with CR LF, except the last paragraph; pictures are
    // left out.
    QString text;
    // One entry per character of `text`; CR and LF carry the paragraph mark's attributes.
    std::vector<CharAttributes> attributes;
};

FlatText flatten(const QTextDocument &document);

// The plain text alone, as FlatText::text.
QString plainTextCrLf(const QTextDocument &document);

// Words longer than this many characters are broken anywhere.
inline constexpr int kLongWordLength = 1000;
// A word far longer than any line (hundreds of thousands of letters in a damaged or hostile
// document) costs the word-boundary line breaker time that grows with the square of its
// length, since each line looks for the word's end again. Such a document is laid out
// breaking anywhere; any other gets `otherwise`.
bool hasLongWord(const QTextDocument &document);
void wrapLongWords(QTextDocument &document, QTextOption::WrapMode otherwise);

// The text as it is laid out, one entry per displayed line (word wrapping at the
// document's text width), without line ends.
QStringList displayedLines(const QTextDocument &document);

} // namespace richtext
