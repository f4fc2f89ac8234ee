#pragma once

// Turns a demo source into the formatted document the writer program would save: a centred
// bold title in the title font and the page's colour, an italic line with serving size and
// time, coloured headings, ingredients as a bulleted list and the method as numbered
// paragraphs in the body font.

#include "SourceText.h"

#include <QColor>
#include <QTextDocument>

#include <memory>

namespace generator {

struct DocumentStyle
{
    QString titleFont = QStringLiteral("Comic Sans MS");
    QString bodyFont = QStringLiteral("Arial");
    QColor titleColour = QColor(0x8b, 0x1a, 0x1a);
    QColor headingColour = QColor(0x5d, 0x40, 0x37);
};

// The colour of a recipe's title, by its first category.
QColor categoryColour(const QString &category);

std::unique_ptr<QTextDocument> buildDocument(const SourceText &source, const DocumentStyle &style);

} // namespace generator
