#pragma once

// The picture export of a recipe: its formatted text drawn character by character onto a
// picture whose height is counted in strips of 200 pixels, its illustration stacked above,
// and the estimated height of a text on a page.

#include <QImage>
#include <QPoint>

#include <vector>

namespace richtext {

struct FlatText;

// A picture that may be 0 pixels high and still have a width (a blank text renders so).
struct Picture
{
    int width = 0;
    int height = 0;
    QImage image; // null when width or height is 0, or when it is too large (fitsAPicture)

    static Picture fromImage(const QImage &image);
    static Picture blank(int width, int height); // white
};

// Whether a picture of that size is made at all: it must fit a JPEG (at most 65,500 pixels
// a side) and be one the programs open again (kMaxPicturePixels). A larger one could never
// be saved, so it is not allocated either: it keeps its size and a null image.
bool fitsAPicture(int width, int height);

// As wide as the wider of the two, as high as both; upper at (0, 0), lower below it, the
// rest white.
Picture stackPictures(const Picture &upper, const Picture &lower);

// The text drawn at `width` pixels: pen from (5, 5), each character on its own in its own
// font, lines broken at CR, at a space beyond width - 100 and before a word that would run
// past the right edge (a word longer than a line is broken there), each line as high as its
// tallest character needs (at least the point size of the break plus 10 pixels), the
// picture higher by strips of 200 pixels until the character being drawn fits. Every
// character is placed first and the picture allocated once, at its final height; what
// reaches below the bottom the picture had when it was drawn is cut off there, as on a
// picture that grows while it is drawn. A text too long for a picture gives a null image,
// laid out only until it passed the limit.
// `drawnAt`, when given, receives the pen position of every character drawn.
Picture renderRichTextToPicture(const FlatText &text, int width,
                                std::vector<QPoint> *drawnAt = nullptr);

// The height in pixels the text is estimated to take on a page (70 characters a line).
int estimateTextHeight(const FlatText &text);

} // namespace richtext
