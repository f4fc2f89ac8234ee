#pragma once

// The book's own pictures: the open-book skin the notebook window stretches over itself,
// the covers that shape the cover window, the placeholder of recipes without a picture,
// and the desk's wallpapers.

#include <QColor>
#include <QImage>
#include <QString>

namespace generator {

// A book opened flat: leather edge, two cream pages, a shaded spine; 1000 x 700.
QImage drawOpenBook();

struct CoverDesign
{
    QString title;
    QString subtitle;
    QColor leather;
    QColor ornament;
    QColor outside;      // the key colour around the book's outline
    bool ribbon = false; // a bookmark ribbon below the book (lossless pictures only)
};

// A closed book seen from the front, cut to its outline: every pixel outside it is
// `outside`, the bottom-left pixel included. The outline's edges lie on the 16-pixel grid
// of JPEG blocks and are grey on the inside, so a JPEG copy keeps the outside flat.
QImage drawCover(const CoverDesign &design);

// "sem ilustração": shown for recipes without a picture of their own.
QImage drawPlaceholder();

QImage drawWoodWallpaper();       // tiles horizontally and vertically
QImage drawTableclothWallpaper(); // a gingham tile
QImage drawTilesWallpaper();      // blue and white tiles, one tile of four
QImage drawGradientWallpaper();   // a blurred kitchen window at dusk, full screen

} // namespace generator
