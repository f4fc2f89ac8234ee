#pragma once

// Putting a recipe on a page: its document into a rich-text control and its illustration
// into a picture control, each placed and sized inside a scrolling page as the recipe's
// object lines ask. Every window that shows a recipe (the viewer's pages and zoom, the
// writer) places it through these, so it looks the same everywhere. What needs no widget
// is in RecipePlacementCore.h.

#include "funclib/RecipePlacementCore.h"
#include "platform/Services.h"
#include "platform/widgets/PictureBox.h"
#include "text/Status.h"

#include <QImage>

class QScrollArea;

namespace platform {
class RichEdit;
}
namespace store {
class TReceita;
}

namespace funclib {

// Loads rich-text object i of the recipe into `control` (a child of the page's content)
// and places it. Index problems are told in a message box and change nothing; a field
// that is no number or a document that cannot be read fails with the reason, and the
// control stays hidden.
[[nodiscard]] text::Status placeRichText(const store::TReceita &recipe, int i,
                                         platform::RichEdit &control, QScrollArea &page,
                                         const platform::Services &services);

// Loads image object i into `control` and places it. A picture file that is missing or is
// no picture shows the placeholder at 0,0, 120 by 80.
[[nodiscard]] text::Status placeImage(const store::TReceita &recipe, int i, PictureBox &control,
                                      QScrollArea &page, const platform::Services &services);

// Grows the page's content so that it covers every visible control on it.
void fitPageContent(QScrollArea &page);

// Gives a text on a page the height of its whole text at its width, and the page's content
// the size that covers it. A page's text has no scroll bar of its own: any shorter and the
// end of the recipe could not be read; the page scrolls instead, picture and text together.
void fitTextHeight(platform::RichEdit &control, QScrollArea &page);

} // namespace funclib
