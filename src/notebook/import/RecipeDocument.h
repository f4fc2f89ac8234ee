#pragma once

// The formatted document of an imported recipe, laid out like the demo notebook's
// recipes: the name as a title, yield and time under it, the description in italics,
// "Ingredientes" as a bulleted list with its group headings, "Modo de preparo" as numbered
// steps with their section headings, and the source in small type at the end.

#include "notebook/import/ImportedRecipe.h"

#include <QTextDocument>

namespace notebook::import {

// "1 h 30 min", "45 min"; empty for an unknown time.
QString durationText(int minutes);

// Replaces the document's content; a caller writing many recipes reuses one document.
void buildRecipeDocument(const ImportedRecipe &recipe, const QString &title,
                         QTextDocument &document);

} // namespace notebook::import
