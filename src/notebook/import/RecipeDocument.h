#pragma once

// The formatted document of an imported recipe, laid out like the demo notebook's
// recipes: the name as a title, yield and time under it, the description in italics,
// "Ingredientes" as a bulleted list with its group headings, "Modo de preparo" as numbered
// steps with their section headings, and the source in small type at the end.

#include "notebook/import/ImportedRecipe.h"

#include <string>

namespace notebook::import {

// "1 h 30 min", "45 min"; empty for an unknown time.
QString durationText(int minutes);

// The recipe's document as RTF, composed directly: the bytes the rich-text writer gives for
// the same document built as a QTextDocument (same header, font and colour tables, runs and
// list paragraphs), so that the viewer, the search index and the exports read an imported
// recipe as they read one saved by the writer. An import of many thousands of recipes
// spends its time here, so no document is built. A line break inside a text stays a line
// break inside its paragraph.
std::string recipeDocumentRtf(const ImportedRecipe &recipe, const QString &title);

} // namespace notebook::import
