#include "richtext/PictureExport.h"

#include "richtext/FlatText.h"
#include "richtext/Jpeg.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace richtext {

namespace {

// The longest side of a picture made here: JPEG's own limit.
constexpr int kMaxPictureSide = 65500;

// Text keeps this far from the right edge, as it does from the left one.
constexpr int kRightMargin = 5;

// Pictures are drawn as on a screen of 96 dots an inch, where a point is 4/3 pixels.
constexpr int kDotsPerMeter = 3780;

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::white);
    return image;
}

QFont fontOf(const CharAttributes &a)
{
    QFont font(a.family);
    font.setPointSize(std::max(a.size, 1));
    font.setBold(a.bold);
    font.setItalic(a.italic);
    font.setUnderline(a.underline);
    font.setStrikeOut(a.strikeout);
    // One character at a time, as a canvas draws it: no kerning between neighbours.
    font.setKerning(false);
    return font;
}

// The pixels one line of the font takes, drawn from its top: what its opaque background
// covers, and the font's own distance between lines when that is larger.
long long fontLineHeight(const QFontMetricsF &metrics)
{
    return static_cast<long long>(std::ceil(std::max(metrics.height(), metrics.lineSpacing())));
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Where the layout puts one character: its pen position, and how high the picture was
// when the character was drawn (a glyph reaching below that was cut off by the edge).
struct PlacedChar
{
    qsizetype index;
    int x;
    int y;
    int pictureHeight;
};

struct Layout
{
    int height = 0;
    std::vector<PlacedChar> chars;
};

// Follows the canvas rules step by step without drawing: the picture's height grows by
// strips of 200 pixels whenever a character would reach its bottom, so the final height and
// every position are known before a single pixel is allocated.
Layout layOut(const FlatText &text, int width)
{
    Layout layout;
    const QString &s = text.text;
    const qsizetype length = s.size();
    // The blank end (spaces, line ends, control characters) is not drawn, and adds no strip.
    // Drawing runs from the first character to the last one that is not blank: a count taken
    // without the blank start as well would cut as many characters off the end, the last word
    // of a document that begins with an empty paragraph.
    qsizetype n = length;
    while (n > 0 && s[n - 1].unicode() <= 32) {
        --n;
    }
    const auto attributes = [&](qsizetype i) -> const CharAttributes & {
        return text.attributes[static_cast<std::size_t>(i)];
    };
    // Measured as on the picture itself: same resolution, so the same advances.
    const QImage device = whiteImage(1, 1);
    std::optional<CharAttributes> measuredFont;
    std::optional<QFontMetricsF> metrics;
    const auto measure = [&](const CharAttributes &a) -> const QFontMetricsF & {
        if (!measuredFont || !(*measuredFont == a)) {
            metrics.emplace(fontOf(a), &device);
            measuredFont = a;
        }
        return *metrics;
    };

    // Wide enough that no text overflows them; the height stops growing past the largest
    // picture made, since nothing is drawn then.
    long long x = 5;
    long long y = 5;
    long long height = 0;
    // The tallest character placed on the current line. A line steps down by the point size
    // of the character the break is at, plus 10, read as pixels; but a break takes the font
    // of the next paragraph (or of one space), and from about 22 points up a font's own line
    // is taller than its size plus 10: a title stepped by less has its last line painted
    // over by the next one's opaque background.
    long long lineHeight = 0;
    const auto newLine = [&](int canvasSize) {
        y += std::max<long long>(canvasSize + 10, lineHeight);
        x = 5;
        lineHeight = 0;
    };
    // The width of the space at `at` and of the word after it, each character in its font.
    const auto advanceOfWordAt = [&](qsizetype at) {
        long long advance = 0;
        for (qsizetype k = at; k < n && (k == at || (s[k] != u' ' && !isLineEnd(s[k]))); ++k) {
            advance += std::lround(measure(attributes(k)).horizontalAdvance(s[k]));
        }
        return advance;
    };
    qsizetype i = 0;
    while (i < n && height <= kMaxPictureSide) {
        // The canvas font is the one of the character the step began at.
        const int canvasSize = attributes(i).size;
        if (isLineEnd(s[i])) {
            while (i < length && isLineEnd(s[i])) {
                if (s[i] == u'\r') {
                    newLine(canvasSize);
                }
                ++i;
            }
            if (i >= length) {
                break;
            }
        }
        if (x >= width - 100 && s[i] == u' ') {
            newLine(canvasSize);
        } else if (width > 0 && x > 5 && s[i] == u' '
                   && x + advanceOfWordAt(i) > width - kRightMargin) {
            // A word that would run past the right edge starts the next line instead: past
            // the edge, its end would not be in the picture at all.
            newLine(canvasSize);
        }
        const QFontMetricsF *charMetrics = width > 0 ? &measure(attributes(i)) : nullptr;
        const long long advance =
            charMetrics != nullptr ? std::lround(charMetrics->horizontalAdvance(s[i])) : 0;
        if (charMetrics != nullptr && x > 5 && s[i] != u' ' && x + advance > width - kRightMargin) {
            // A word longer than a whole line is broken where it reaches the edge.
            newLine(canvasSize);
        }
        const long long charHeight = charMetrics != nullptr ? fontLineHeight(*charMetrics) : 0;
        // The picture grows until the whole character fits: one strip is not always enough
        // (a glyph taller than 200 pixels, or a run of blank lines), and a character drawn
        // past the bottom would be cut off or lost.
        const long long needed = std::max<long long>(canvasSize + 10, charHeight);
        while (y + needed >= height && height <= kMaxPictureSide) {
            height += 200;
        }
        if (charMetrics != nullptr && height <= kMaxPictureSide) {
            layout.chars.push_back({i, static_cast<int>(std::min<long long>(x, INT_MAX)),
                                    static_cast<int>(y), static_cast<int>(height)});
            x += advance;
            lineHeight = std::max(lineHeight, charHeight);
        }
        ++i;
    }
    layout.height = static_cast<int>(std::min<long long>(height, INT_MAX));
    return layout;
}

} // namespace

Picture Picture::fromImage(const QImage &image)
{
    Picture picture;
    if (!image.isNull()) {
        picture.width = image.width();
        picture.height = image.height();
        picture.image = image;
    }
    return picture;
}

Picture Picture::blank(int width, int height)
{
    Picture picture;
    picture.width = std::max(width, 0);
    picture.height = std::max(height, 0);
    if (picture.width > 0 && picture.height > 0) {
        picture.image = whiteImage(picture.width, picture.height);
    }
    return picture;
}

bool fitsAPicture(int width, int height)
{
    return width <= kMaxPictureSide && height <= kMaxPictureSide
           && static_cast<long long>(width) * height <= kMaxPicturePixels;
}

Picture stackPictures(const Picture &upper, const Picture &lower)
{
    const int width = std::max(upper.width, lower.width);
    const int height = static_cast<int>(
        std::min<long long>(static_cast<long long>(upper.height) + lower.height, INT_MAX));
    if (!fitsAPicture(width, height)) {
        return {width, height, QImage()};
    }
    Picture result = Picture::blank(width, height);
    if (result.image.isNull()) {
        return result;
    }
    QPainter painter(&result.image);
    if (!upper.image.isNull()) {
        painter.drawImage(0, 0, upper.image);
    }
    if (!lower.image.isNull()) {
        painter.drawImage(0, upper.height, lower.image);
    }
    return result;
}

Picture renderRichTextToPicture(const FlatText &text, int width, std::vector<QPoint> *drawnAt)
{
    const Layout layout = layOut(text, width);
    if (!fitsAPicture(width, layout.height)) {
        return {width, layout.height, QImage()};
    }
    Picture picture = Picture::blank(std::max(width, 0), layout.height);
    if (picture.image.isNull()) {
        return picture;
    }
    QPainter painter(&picture.image);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    std::optional<CharAttributes> painterFont;
    std::optional<QFontMetricsF> metrics;
    int clipHeight = -1;
    for (const PlacedChar &placed : layout.chars) {
        if (placed.pictureHeight != clipHeight) {
            // The picture grew strip by strip: what reached below its bottom at the time a
            // character was drawn was cut off, and the strip added later came in white.
            painter.setClipRect(0, 0, picture.width, placed.pictureHeight);
            clipHeight = placed.pictureHeight;
        }
        const CharAttributes &a = text.attributes[static_cast<std::size_t>(placed.index)];
        if (!painterFont || !(*painterFont == a)) {
            const QFont font = fontOf(a);
            metrics.emplace(font, &picture.image);
            painter.setFont(font);
            painter.setPen(colorFromValue(a.color));
            painterFont = a;
        }
        painter.drawText(QPointF(placed.x, placed.y + metrics->ascent()),
                         QString(text.text[placed.index]));
        if (drawnAt) {
            drawnAt->emplace_back(placed.x, placed.y);
        }
    }
    return picture;
}

int estimateTextHeight(const FlatText &text)
{
    int budget = 70;
    int sum = 0;
    const qsizetype n = text.text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.text[i];
        const int step = text.attributes[static_cast<std::size_t>(i)].size + 10;
        if (c == u'\r') {
            --budget;
            sum += step;
            budget = 70;
        } else if (c == u'\n') {
            --budget;
            if (budget <= 0) {
                sum += step;
                budget = 70;
            }
        } else if (budget > 0) {
            --budget;
        } else {
            sum += step;
            budget = 70;
        }
    }
    return sum;
}

} // namespace richtext
