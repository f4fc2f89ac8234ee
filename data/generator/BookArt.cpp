/*
 * Paints the pictures of the book and the desk as 32-bit images, partly with QPainter and partly
 * by computing pixels one at a time. The draw functions don't call one another and hand back a
 * finished QImage. Noise comes from generators with fixed seeds, created inside the function that
 * uses them, so no state is shared between pictures. Where a picture mixes both techniques, the
 * painter is closed before grain is written straight into the pixels. The cover and the
 * placeholder draw text, so a QGuiApplication must exist before they are called.
 */
#include "BookArt.h"

#include "Seeded.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace generator {

namespace {

constexpr double pi = std::numbers::pi;

// Grain of leather or paper: small random speckles, reproducible.
void speckle(QImage &image, const QRect &area, int strength, std::uint32_t seed)
{
    Seeded rng(seed);
    // QRect::bottom() and right() name the last row and column inside the area, hence <=. Nothing
    // clips here: the area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Reading a row as QRgb needs a 32-bit format, which both callers' RGB32 images have.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // One offset serves all three channels, so a speckle changes brightness and hardly the
            // hue. The cast cuts towards zero: anything between -1 and 1 leaves the pixel as it
            // was.
            const int d = static_cast<int>(rng.range(-strength, strength));
            const QRgb c = line[x];
            // qRgb keeps the low eight bits of a channel, so without the clamp 254 + 3 = 257 would
            // wrap round to 1, a dark dot on a light page.
            line[x] = qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                           std::clamp(qBlue(c) + d, 0, 255));
        }
    }
}

// The curl is drawn as for a top-left corner, growing right and down from the origin; sx or sy of
// -1 mirrors it for the other corners.
void ornamentCorner(QPainter &p, const QPointF &corner, double sx, double sy, const QColor &colour)
{
    p.save();
    // Moving before scaling keeps the corner's own position out of the mirroring. In the other
    // order a corner at x = 360 with sx = -1 would land at -360.
    p.translate(corner);
    p.scale(sx, sy);
    p.setPen(QPen(colour, 2.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath curl;
    curl.moveTo(0, 40);
    curl.cubicTo(0, 10, 10, 0, 40, 0);
    curl.moveTo(8, 30);
    curl.cubicTo(10, 16, 16, 10, 30, 8);
    p.drawPath(curl);
    p.setBrush(colour);
    p.drawEllipse(QPointF(14, 14), 4, 4);
    p.restore();
}

} // namespace

QImage drawOpenBook()
{
    const int w = 1000, h = 700;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(60, 30, 18));
    {
        // This painter ends with the block, so that speckle gets the pixels with no painter open
        // on the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // leather cover under the pages
        QRadialGradient leather(QPointF(w / 2.0, h / 2.0), w * 0.7);
        // The radius is 700 while a corner lies about 610 from the centre, so the corners reach
        // 87% of the way to the dark colour.
        leather.setColorAt(0, QColor(128, 62, 34));
        leather.setColorAt(1, QColor(72, 34, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(leather);
        p.drawRect(0, 0, w, h);
        // stitched seam along the leather edge
        p.setPen(QPen(QColor(214, 170, 110), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(7, 7, w - 14, h - 14), 18, 18);
    }
    // Done before the pages are painted: the coarse grain belongs to the leather and seam, and the
    // pages get a finer one of their own below.
    speckle(image, QRect(0, 0, w, h), 6, 17);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // stacked page edges under each page
    for (int i = 4; i >= 1; --i) {
        // From the outermost and darkest sheet inwards, so each covers most of the one before. At
        // i = 4 the left sheet starts at x = 8 in (212, 202, 176); at i = 1 it starts at 12.5 in
        // (230, 220, 194).
        p.setPen(QPen(QColor(170, 150, 120), 1));
        p.setBrush(QColor(236 - i * 6, 226 - i * 6, 200 - i * 6));
        p.drawRoundedRect(QRectF(14 - i * 1.5, 14 + i * 1.5, w / 2.0 - 14, h - 28), 6, 6);
        p.drawRoundedRect(QRectF(w / 2.0 + i * 1.5, 14 + i * 1.5, w / 2.0 - 14, h - 28), 6, 6);
    }
    // the two pages: cream, darker towards the spine where the paper curves down
    const QRectF left(14, 12, w / 2.0 - 14, h - 28), right(w / 2.0, 12, w / 2.0 - 14, h - 28);
    // Both ends have y = 0, so the colour changes along x alone.
    QLinearGradient lg(left.left(), 0, left.right(), 0);
    lg.setColorAt(0, QColor(246, 238, 214));
    lg.setColorAt(0.82, QColor(250, 244, 226));
    lg.setColorAt(0.95, QColor(222, 208, 176));
    lg.setColorAt(1, QColor(170, 150, 116));
    QLinearGradient rg(right.left(), 0, right.right(), 0);
    // The left page's stops mirrored: 0.95 becomes 0.05 and 0.82 becomes 0.18. Change both lists
    // together or the two halves of the spine's shadow stop matching.
    rg.setColorAt(0, QColor(170, 150, 116));
    rg.setColorAt(0.05, QColor(222, 208, 176));
    rg.setColorAt(0.18, QColor(250, 244, 226));
    rg.setColorAt(1, QColor(246, 238, 214));
    p.setPen(QPen(QColor(160, 140, 110), 1));
    p.setBrush(lg);
    p.drawRoundedRect(left, 6, 6);
    p.setBrush(rg);
    p.drawRoundedRect(right, 6, 6);
    // the spine's fold
    p.setPen(QPen(QColor(110, 90, 64), 2));
    // Drawn after both pages, since it covers their outlines where they meet at x = 500.
    p.drawLine(QPointF(w / 2.0, 14), QPointF(w / 2.0, h - 16));
    p.end();
    // The inset of 3 keeps the grain off the page outlines and the fold. The two areas have the
    // same size, so one seed for both would put the identical pattern on each page.
    speckle(image, left.toRect().adjusted(3, 3, -3, -3), 3, 23);
    speckle(image, right.toRect().adjusted(3, 3, -3, -3), 3, 29);
    return image;
}

QImage drawCover(const CoverDesign &design)
{
    const int w = 448, h = 624; // multiples of 16
    QImage image(w, h, QImage::Format_RGB32);
    // Pixels that no later step paints keep exactly this colour and form the outside of the book.
    image.fill(design.outside);
    // The outline: boards, a cloth spine a little taller than them and, for lossless
    // pictures, a ribbon below. JPEG stores colour at half resolution and smooths it across
    // neighbouring samples, so every 16-pixel block along the outline is kept grey (cloth
    // edges, spine): no colour can then bleed into the outside.
    const QRect board(48, 32, 368, 560);
    // On the 16-pixel grid: the spine runs from y = 16 to 608 and the board from 32 to 592, one
    // block less at each end.
    const QRect spine(32, 16, 32, 592);
    const QRect ribbon(320, 592, 16, 16);
    // One block in from the board, which leaves a grey border 16 pixels wide around the coloured
    // leather.
    const QRect leather = board.adjusted(16, 16, -16, -16);
    {
        QPainter p(&image);
        // Plain fills on whole pixels leave no half-mixed edge between the book and the outside.
        p.fillRect(board, QColor(46, 46, 46));
        if (design.ribbon) {
            p.fillRect(ribbon, design.ornament.darker(130));
        }
        p.fillRect(leather, design.leather);
    }
    // Limited to the leather, because grain on the outside colour or the grey border would spoil
    // the flat outline.
    speckle(image, leather, 7, 31);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // cloth edges with a lighter grey bevel, and the cloth spine with its ribs
    p.setPen(QPen(QColor(96, 96, 96), 2));
    p.setBrush(Qt::NoBrush);
    // Five pixels in, a pen 2 wide stays inside the grey border. The left side of this line
    // disappears under the spine filled next.
    p.drawRect(QRectF(board).adjusted(5, 5, -5, -5));
    p.fillRect(spine, QColor(30, 30, 30));
    p.setPen(QPen(QColor(120, 120, 120), 2));
    for (int i = 1; i <= 5; ++i) {
        // Five ribs cut the height into six equal parts; the first lies at 16 + 592 / 6, about
        // 114.7.
        const double y = spine.top() + spine.height() * i / 6.0;
        // QRect::right() is the last pixel, 63, not the edge at 64, so -3 on the right leaves the
        // same margin of 4 as +4 on the left.
        p.drawLine(QPointF(spine.left() + 4, y), QPointF(spine.right() - 3, y));
    }
    // As a QRectF, right() and bottom() are the true edges, 400 and 576, and the measurements
    // below rely on that.
    const QRectF inner(leather);
    // page edges showing at the fore-edge
    p.fillRect(QRectF(inner.right() - 7, inner.top() + 6, 7, inner.height() - 12),
               QColor(238, 228, 200));
    p.setPen(QPen(QColor(200, 188, 160), 1));
    for (double y = inner.top() + 8; y < inner.bottom() - 8; y += 3) {
        p.drawLine(QPointF(inner.right() - 7, y), QPointF(inner.right() - 1, y));
    }
    // the spine's shadow on the board
    QLinearGradient shadow(inner.left(), 0, inner.left() + 26, 0);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    // Painted over the leather with falling opacity, so the grain shows through the shadow.
    p.fillRect(QRectF(inner.left(), inner.top(), 26, inner.height()), shadow);
    // gilt frame
    const QRectF frame = inner.adjusted(22, 22, -28, -22);
    // The frame is inset by 28 on the right against 22 on the left because the page edges take up
    // 7 there. That leaves 21 and 22 pixels of visible leather.
    p.setPen(QPen(design.ornament, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(QPen(design.ornament, 1.2));
    p.drawRect(frame.adjusted(8, 8, -8, -8));
    // The 12-pixel offsets point into the frame and past the thin inner line, which is 8 in. Their
    // signs match the mirroring passed with them.
    ornamentCorner(p, frame.topLeft() + QPointF(12, 12), 1, 1, design.ornament);
    ornamentCorner(p, frame.topRight() + QPointF(-12, 12), -1, 1, design.ornament);
    ornamentCorner(p, frame.bottomLeft() + QPointF(12, -12), 1, -1, design.ornament);
    ornamentCorner(p, frame.bottomRight() + QPointF(-12, -12), -1, -1, design.ornament);
    // title plate
    const QRectF plate(frame.left() + 30, frame.top() + 120, frame.width() - 60, 150);
    p.setPen(QPen(design.ornament, 2));
    p.setBrush(design.leather.darker(125));
    p.drawRoundedRect(plate, 14, 14);
    QFont titleFont(QStringLiteral("Times New Roman"));
    // A size in pixels, unlike one in points, doesn't depend on the image's resolution, so the
    // title keeps its proportion to the plate.
    titleFont.setPixelSize(34);
    titleFont.setItalic(true);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(design.ornament.lighter(115));
    // The plate is 226 wide and the text wraps at 206, which keeps a margin of 10 on both sides.
    p.drawText(plate.adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, design.title);
    QFont small(QStringLiteral("Times New Roman"));
    small.setPixelSize(18);
    small.setItalic(true);
    p.setFont(small);
    p.drawText(QRectF(frame.left(), plate.bottom() + 18, frame.width(), 30), Qt::AlignCenter,
               design.subtitle);
    // a whisk and a spoon crossed under the title
    p.save();
    // Both tools are drawn around this point, so they cross there whatever their angle.
    p.translate(frame.center().x(), frame.bottom() - 110);
    p.setPen(QPen(design.ornament, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.rotate(-28);
    p.drawLine(QPointF(0, 10), QPointF(0, 70));
    for (int k = -2; k <= 2; ++k) {
        QPainterPath wire;
        wire.moveTo(0, 10);
        // The five wires share both ends, and k bends them sideways by control points at -18, -9,
        // 0, 9 and 18; the middle one is straight.
        wire.cubicTo(k * 9, -10, k * 9, -45, 0, -52);
        p.drawPath(wire);
    }
    // Rotations add up: -28 + 56 = 28, so the spoon leans as far one way as the whisk leans the
    // other.
    p.rotate(56);
    p.drawLine(QPointF(0, -20), QPointF(0, 70));
    p.setBrush(design.ornament);
    p.drawEllipse(QPointF(0, -38), 11, 18);
    p.restore();
    p.end();
    return image;
}

QImage drawPlaceholder()
{
    // DemoGenerator takes the placeholder's size from this picture for its index entries, so a
    // change here reaches them too.
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(246, 240, 226));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 170, 140), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 5, 150, 110), 10, 10);
    // an empty plate with fork and knife
    p.setPen(QPen(QColor(170, 150, 120), 2));
    p.setBrush(QColor(255, 255, 255));
    // The plate ends at y = 82, above the caption's box that starts at 88.
    p.drawEllipse(QPointF(80, 52), 30, 30);
    p.drawEllipse(QPointF(80, 52), 20, 20);
    p.setPen(QPen(QColor(150, 130, 100), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(36, 30), QPointF(36, 78));
    for (int k = -1; k <= 1; ++k) {
        p.drawLine(QPointF(36 + k * 4, 26), QPointF(36 + k * 4, 40));
    }
    p.drawLine(QPointF(124, 26), QPointF(124, 78));
    p.drawLine(QPointF(124, 26), QPointF(128, 48));
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(130, 100, 70));
    p.drawText(QRectF(0, 88, 160, 24), Qt::AlignCenter, QStringLiteral("sem ilustração"));
    return image;
}

QImage drawWoodWallpaper()
{
    // Grain as functions periodic in the tile's size, so the tile repeats seamlessly.
    const int w = 512, h = 384, plank = 64, planks = h / plank;
    QImage image(w, h, QImage::Format_RGB32);
    // One generator supplies the four values of each plank and then one per pixel, so an extra
    // draw anywhere changes the whole picture after it.
    Seeded rng(41);
    double phase[planks], tone[planks], rings[planks], joint[planks];
    for (int i = 0; i < planks; ++i) {
        phase[i] = rng.range(0, 2 * pi);
        tone[i] = rng.range(-16, 16);
        rings[i] = rng.range(26, 48);
        // Kept 40 pixels from the sides: the test for the joint below doesn't wrap round the
        // tile's edge.
        joint[i] = rng.range(40, w - 40);
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int k = y / plank;
        const double v = (y % plank) / double(plank);
        for (int x = 0; x < w; ++x) {
            // One full turn across the width. Terms in u use whole multiples (1, 2, 5, 11, 17), so
            // they return to their start at x = w; a fraction would show as a seam.
            const double u = 2 * pi * x / w;
            const double warp = 2.6 * std::sin(u * 2 + phase[k])
                                + 0.9 * std::sin(u * 5 + phase[k] * 2)
                                + 0.35 * std::sin(u * 11 + phase[k] * 3);
            // The ring values are radians over a plank's height: 26 to 48 give about 4 to 8 dark
            // and light bands.
            const double grain = std::sin(v * rings[k] + warp);
            const double fine = std::sin(v * 260 + warp * 3 + std::sin(u * 17) * 0.8);
            // The high power narrows the cosine to one knot a plank: 24 pixels from its centre
            // about 0.07 is left. As the power is even, max must drop negative values first, or a
            // second knot would appear half a tile away. The other factor reaches zero a third of
            // a plank from the middle.
            const double knot = std::pow(std::max(0.0, std::cos(u + phase[k] * 3)), 60.0)
                                * std::max(0.0, 1 - std::abs(v - 0.5) * 3);
            double r = 150 + tone[k] + grain * 13 + fine * 4 - knot * 70 + rng.range(-5, 5);
            if (y % plank < 2 || std::abs(x - joint[k]) < 1.5) {
                r -= 60; // the gaps between boards
            }
            // The darkest sum is 150 - 16 - 13 - 4 - 70 - 5 - 60 = -18, so the lower clamp is
            // needed. Fixed shares of r for green and blue keep the wood brown.
            line[x] = qRgb(std::clamp(int(r), 0, 255), std::clamp(int(r * 0.66), 0, 255),
                           std::clamp(int(r * 0.38), 0, 255));
        }
    }
    return image;
}

QImage drawTableclothWallpaper()
{
    // The checks repeat every 64 pixels and the twill every 4; both divide 128, so the tile joins
    // up.
    const int size = 128, band = 32;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const bool vx = (x / band) % 2 == 0, vy = (y / band) % 2 == 0;
            // Counts the coloured bands crossing here: two give full red, one the paler red, none
            // the cream ground.
            const int layers = int(vx) + int(vy);
            // woven look: a fine diagonal twill
            const int twill = ((x + y) % 4 == 0) ? -12 : 0;
            const QColor c = layers == 2   ? QColor(178, 30, 38)
                             : layers == 1 ? QColor(222, 120, 120)
                                           : QColor(250, 246, 240);
            line[x] =
                qRgb(std::clamp(c.red() + twill, 0, 255), std::clamp(c.green() + twill, 0, 255),
                     std::clamp(c.blue() + twill, 0, 255));
        }
    }
    return image;
}

QImage drawTilesWallpaper()
{
    const int tile = 96, size = tile * 2;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(248, 248, 244));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(24, 64, 150);
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 2; ++tx) {
            p.save();
            p.translate(tx * tile, ty * tile);
            // each tile holds a quarter of the pattern at each corner, so the four corners of
            // neighbouring tiles meet into rosettes
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            for (const QPointF corner :
                 {QPointF(0, 0), QPointF(tile, 0), QPointF(0, tile), QPointF(tile, tile)}) {
                // Discs are not clipped to their tile. At the image's edge they are cut, and the
                // missing part lies at the opposite edge when the picture repeats.
                p.drawEllipse(corner, 18, 18);
            }
            p.setBrush(QColor(248, 248, 244));
            for (const QPointF corner :
                 {QPointF(0, 0), QPointF(tile, 0), QPointF(0, tile), QPointF(tile, tile)}) {
                p.drawEllipse(corner, 9, 9);
            }
            const QPointF c(tile / 2.0, tile / 2.0);
            p.setBrush(blue);
            for (int i = 0; i < 8; ++i) {
                // Restored after each petal, so that the angles count from the tile's own axes and
                // don't add up.
                p.save();
                p.translate(c);
                p.rotate(i * 45);
                QPainterPath petal;
                petal.moveTo(0, 0);
                petal.quadTo(9, -16, 0, -32);
                petal.quadTo(-9, -16, 0, 0);
                p.drawPath(petal);
                p.restore();
            }
            p.setBrush(QColor(248, 248, 244));
            p.drawEllipse(c, 6, 6);
            p.setPen(QPen(blue, 2));
            p.setBrush(Qt::NoBrush);
            // The ring clears the petals, 32 long, and the corner discs, which come no nearer than
            // about 50 to the centre.
            p.drawEllipse(c, 38, 38);
            p.setPen(QPen(QColor(190, 190, 186), 1));
            // The half pixel puts the thin pen on pixel centres, which keeps the joint sharp under
            // antialiasing.
            p.drawRect(QRectF(0.5, 0.5, tile - 1, tile - 1));
            p.restore();
        }
    }
    return image;
}

QImage drawGradientWallpaper()
{
    const int w = 1024, h = 768;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(44, 52, 98));
    sky.setColorAt(0.45, QColor(206, 110, 84));
    sky.setColorAt(0.7, QColor(246, 186, 110));
    sky.setColorAt(1, QColor(90, 56, 40));
    p.fillRect(image.rect(), sky);
    // out-of-focus lights, as through a kitchen window at dusk
    Seeded rng(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        const QPointF c(rng.range(0, w), rng.range(h * 0.2, h * 0.85));
        const double r = rng.range(14, 70);
        QRadialGradient g(c, r);
        const QColor light = QColor::fromHsv(static_cast<int>(rng.range(20, 50)), 120, 255);
        g.setColorAt(0, QColor(light.red(), light.green(), light.blue(), 90));
        g.setColorAt(0.8, QColor(light.red(), light.green(), light.blue(), 50));
        // Opacity falls to zero at the rim, so a light has no hard edge.
        g.setColorAt(1, QColor(light.red(), light.green(), light.blue(), 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), w * 0.75);
    // The inner 60% of the radius stays untouched. A corner lies 640 from the centre, 0.83 of the
    // radius of 768, and is darkened with an alpha of about 76.
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 130));
    p.setBrush(vignette);
    p.drawRect(image.rect());
    return image;
}

} // namespace generator
