/*
 * Paints a small picture of a dish from a kind, a name and up to three colours. The kind selects a
 * painter from a table; the background is painted first, the dish over it and the name label last.
 * One random generator, seeded from the name, runs through the background and then the dish, so
 * adding, removing or reordering a draw changes what is drawn after it. Shapes are layered back to
 * front at fixed pixel positions, mostly centred near x = 160, and the dish painters share the
 * small helpers for plates, shadows, leaves, lumps and sprinkles.
 */
#include "FoodPainter.h"

#include "Seeded.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace generator {

namespace {

constexpr double pi = std::numbers::pi;

// Bundles what a dish painter needs. The painter and generator are references, so a Scene must not
// outlive the call that made it, and random draws made through it advance the shared sequence. The
// three colours have no fixed role: detail is the sprinkles on a cake but the crockery of a bowl
// or a pot.
struct Scene
{
    QPainter &p;
    Seeded &rng;
    QColor main, accent, detail;
};

// Draws a circle of diameter w with a radial fade and squashes it to height h, because the
// gradient itself is circular. With w = 230 and h = 40 the vertical scale is about 0.17, giving an
// ellipse 115 by 20 in radius. w must not be zero.
void softShadow(QPainter &p, const QPointF &centre, double w, double h)
{
    QRadialGradient g(centre, w / 2);
    g.setColorAt(0, QColor(0, 0, 0, 70));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    // Moving to the centre, scaling and moving back keeps the centre where it is. Scaling alone
    // would work from the picture's origin and pull the shadow upwards.
    p.translate(centre);
    p.scale(1.0, h / w);
    p.translate(-centre);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, w / 2, w / 2);
    p.restore();
}

// A plate seen slightly from above: rim, well and a soft shadow.
void plate(QPainter &p, const QPointF &c, double w, double h, const QColor &colour = Qt::white)
{
    softShadow(p, c + QPointF(4, 8), w * 1.05, h * 1.1);
    QRadialGradient rim(c - QPointF(w * 0.15, h * 0.2), w * 0.7);
    rim.setColorAt(0, colour.lighter(105));
    rim.setColorAt(1, colour.darker(118));
    p.setPen(QPen(colour.darker(135), 1.2));
    p.setBrush(rim);
    p.drawEllipse(c, w / 2, h / 2);
    p.setPen(QPen(colour.darker(112), 1.0));
    p.setBrush(colour.darker(104));
    p.drawEllipse(c, w * 0.36, h * 0.36);
}

// Draws an uneven lump, flattened to 0.7 of its height, with its outline points spaced evenly by
// angle and each at its own random radius. A unit() of 0.4, for example, puts a point at 0.9 r.
// The loop includes both ends, so it takes lumps + 1 random draws: 10 for 9 lumps. lumps is a
// divisor and must be above zero.
void blob(QPainter &p, Seeded &rng, const QPointF &c, double r, const QColor &colour, int lumps)
{
    QPainterPath path;
    for (int i = 0; i <= lumps; ++i) {
        const double a = 2 * pi * i / lumps;
        const double rr = r * (0.8 + 0.25 * rng.unit());
        const QPointF pt = c + QPointF(std::cos(a) * rr, std::sin(a) * rr * 0.7);
        if (i == 0) {
            path.moveTo(pt);
        } else {
            // The control point lies half a step back, between this point and the previous one,
            // and a little farther out, so the edge bulges between points. With 9 lumps the points
            // are 40 degrees apart and the control sits 20 degrees back.
            const double am = a - pi / lumps;
            path.quadTo(c + QPointF(std::cos(am) * rr * 1.15, std::sin(am) * rr * 0.8), pt);
        }
    }
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(140), 1.0));
    p.setBrush(g);
    p.drawPath(path);
}

// Scatters dots whose centres fall inside area; a dot near the edge can reach past it by its own
// radius. Each third dot, starting with the first, is lighter. The pen is left switched off for
// the caller.
void sprinkles(QPainter &p, Seeded &rng, const QRectF &area, int count, const QColor &colour,
               double size)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF pt(rng.range(area.left(), area.right()),
                         rng.range(area.top(), area.bottom()));
        p.setBrush(i % 3 == 0 ? colour.lighter(130) : colour);
        p.drawEllipse(pt, size * rng.range(0.6, 1.2), size * rng.range(0.5, 1.0));
    }
}

// The leaf is drawn around the origin along the x axis, then turned by angle in degrees and moved
// to c. A quadratic curve reaches only half way to its control point, so the width is 0.35 of the
// length: a leaf of 20 is 7 wide.
void leaf(QPainter &p, const QPointF &c, double length, double angle, const QColor &colour)
{
    p.save();
    p.translate(c);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(-length / 2, 0);
    path.quadTo(0, -length * 0.35, length / 2, 0);
    path.quadTo(0, length * 0.35, -length / 2, 0);
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(colour);
    p.drawPath(path);
    p.drawLine(QPointF(-length / 2, 0), QPointF(length / 2, 0));
    p.restore();
}

// Draws three wisps 25 apart, centred on x. y is their lower end and they rise 42 from it, so pass
// the height of the food's surface.
void steam(QPainter &p, Seeded &rng, double x, double y)
{
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double sx = x - 25 + i * 25 + rng.range(-4, 4);
        QPainterPath path(QPointF(sx, y));
        path.cubicTo(sx - 10, y - 15, sx + 10, y - 25, sx, y - 42);
        p.setPen(QPen(QColor(255, 255, 255, 150), 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
    }
}

// The rind is a full disc, the flesh a second disc at 0.85 of the radius over it, and the spokes
// stop at the flesh's edge so that they do not cross the rind.
void citrusSlice(QPainter &p, const QPointF &c, double r, const QColor &colour)
{
    p.setPen(QPen(colour.darker(130), 1.5));
    p.setBrush(colour.lighter(140));
    p.drawEllipse(c, r, r);
    p.setBrush(colour);
    p.drawEllipse(c, r * 0.85, r * 0.85);
    p.setPen(QPen(colour.lighter(160), 1.0));
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * pi * i / 8;
        p.drawLine(c, c + QPointF(std::cos(a) * r * 0.85, std::sin(a) * r * 0.85));
    }
}

void drawCake(Scene &s)
{
    QPainter &p = s.p;
    // stand
    plate(p, QPointF(160, 168), 220, 48, QColor(235, 235, 240));
    const double top = 70, bottom = 160, left = 80, right = 240;
    QLinearGradient side(left, 0, right, 0);
    side.setColorAt(0, s.main.darker(115));
    side.setColorAt(0.4, s.main.lighter(112));
    side.setColorAt(1, s.main.darker(125));
    p.setPen(QPen(s.main.darker(150), 1.2));
    p.setBrush(side);
    QPainterPath body;
    body.moveTo(left, top);
    body.lineTo(left, bottom);
    // The arc's box is centred on y = bottom, so it starts exactly where the left side ended.
    // Angles run anticlockwise from the right, so 180 plus a sweep of 180 passes through the
    // lowest point and ends at the right side.
    body.arcTo(QRectF(left, bottom - 20, right - left, 40), 180, 180);
    body.lineTo(right, top);
    body.closeSubpath();
    p.drawPath(body);
    // a layer of filling
    p.setPen(QPen(s.detail, 4));
    // drawArc counts in sixteenths of a degree, unlike arcTo, hence the factor 16. The lower half
    // of an ellipse as wide as the cake makes the filling follow the same curve as its base.
    p.drawArc(QRectF(left, 100, right - left, 40), 180 * 16, 180 * 16);
    // frosting with drips
    QPainterPath frosting;
    frosting.addEllipse(QRectF(left - 2, top - 20, right - left + 4, 40));
    for (int i = 0; i < 8; ++i) {
        // Eight drips start between about x = 88 and x = 221, each moved by up to 3 and 12 wide,
        // which keeps them within the cake's sides at 80 and 240.
        const double x = left + 8 + i * 19 + s.rng.range(-3, 3);
        const double len = s.rng.range(10, 28);
        frosting.addRoundedRect(QRectF(x - 6, top, 12, len), 6, 6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(s.accent);
    p.drawPath(frosting.simplified());
    p.setBrush(s.accent.lighter(120));
    p.drawEllipse(QRectF(left + 10, top - 16, right - left - 20, 30));
    sprinkles(p, s.rng, QRectF(left + 25, top - 10, right - left - 50, 18), 18, s.detail, 2.5);
}

void drawFlan(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 160), 250, 70);
    QPainterPath body;
    body.moveTo(100, 160);
    body.lineTo(125, 78);
    body.lineTo(195, 78);
    body.lineTo(220, 160);
    // The negative sweep runs clockwise from the right foot through the bottom to (100, 160),
    // where the outline began, so the path needs no explicit close.
    body.arcTo(QRectF(100, 145, 120, 30), 0, -180);
    QLinearGradient g(100, 0, 220, 0);
    g.setColorAt(0, s.main.darker(115));
    g.setColorAt(0.45, s.main.lighter(115));
    g.setColorAt(1, s.main.darker(125));
    p.setPen(QPen(s.main.darker(150), 1));
    p.setBrush(g);
    p.drawPath(body);
    // caramel running down
    QPainterPath caramel;
    caramel.addEllipse(QRectF(124, 68, 72, 20));
    for (int i = 0; i < 6; ++i) {
        const double x = 128 + i * 12.5;
        caramel.addRoundedRect(QRectF(x - 4, 76, 8, s.rng.range(14, 40)), 4, 4);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(s.accent);
    p.drawPath(caramel.simplified());
    p.setBrush(s.accent.darker(140));
    p.drawEllipse(QRectF(150, 73, 20, 7));
    // a pool of syrup on the plate
    p.setBrush(QColor(s.accent.red(), s.accent.green(), s.accent.blue(), 170));
    p.drawEllipse(QRectF(92, 156, 136, 22));
}

void drawPlateOfFood(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 128), 270, 150);
    blob(p, s.rng, QPointF(135, 125), 48, s.main, 9);
    // white rice on the side
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        // The square root spreads the grains evenly over the disc; a plain random radius would
        // crowd them in the middle. A unit() of 0.25 gives 15 of the 30, and a quarter of the area
        // does lie within half the radius.
        const double a = s.rng.range(0, 2 * pi), r = std::sqrt(s.rng.unit()) * 30;
        p.setBrush(i % 4 ? QColor(250, 248, 240) : QColor(225, 222, 210));
        p.drawEllipse(QPointF(205 + std::cos(a) * r, 112 + std::sin(a) * r * 0.7), 3.2, 1.8);
    }
    for (int i = 0; i < 5; ++i) {
        leaf(p, QPointF(190 + i * 9, 158 + s.rng.range(-4, 4)), 22, s.rng.range(-60, 60), s.accent);
    }
    sprinkles(p, s.rng, QRectF(115, 105, 45, 35), 10, s.detail, 3);
}

// Steam is the last thing to use the generator, so for the same name and colours the hot and the
// cold bowl have identical leaves.
void drawBowl(Scene &s, bool withSteam)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(165, 178), 230, 40);
    const QRectF rim(60, 80, 200, 50);
    QPainterPath bowl;
    bowl.moveTo(rim.left(), rim.center().y());
    // The curve reaches only three quarters of the way from the rim's middle at 105 to the control
    // height of 190, so the bowl's lowest point is near y = 169, just above the centre of its
    // shadow.
    bowl.cubicTo(rim.left() + 5, 190, rim.right() - 5, 190, rim.right(), rim.center().y());
    bowl.closeSubpath();
    QLinearGradient g(rim.left(), 0, rim.right(), 0);
    g.setColorAt(0, s.detail.darker(120));
    g.setColorAt(0.35, s.detail.lighter(120));
    g.setColorAt(1, s.detail.darker(135));
    p.setPen(QPen(s.detail.darker(160), 1.2));
    p.setBrush(g);
    p.drawPath(bowl);
    p.setBrush(s.detail.lighter(110));
    p.drawEllipse(rim);
    QRadialGradient soup(rim.center() - QPointF(30, 6), 110);
    soup.setColorAt(0, s.main.lighter(120));
    soup.setColorAt(1, s.main.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(soup);
    p.drawEllipse(rim.adjusted(8, 5, -8, -4));
    // These ranges keep the leaf centres inside the soup, which spans x 68 to 252 and y 85 to 126.
    // Widen them only together with the rim.
    for (int i = 0; i < 9; ++i) {
        leaf(p, QPointF(s.rng.range(95, 225), s.rng.range(97, 115)), s.rng.range(8, 14),
             s.rng.range(0, 180), s.accent);
    }
    if (withSteam) {
        steam(p, s.rng, 160, 86);
    }
}

void drawGlass(Scene &s)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(160, 190), 120, 22);
    const QPolygonF glass{QPointF(118, 50), QPointF(202, 50), QPointF(192, 190), QPointF(128, 190)};
    // drink
    const double level = 72;
    // The top corners lie on the glass's sloping sides: the left side moves 10 inwards over 140 of
    // height, so at 72, which is 22 below the rim, x is 118 + 1.6 = 119.6. Changing level means
    // working out both x values again.
    const QPolygonF drink{QPointF(119.6, level), QPointF(200.4, level), QPointF(192, 189),
                          QPointF(128, 189)};
    QLinearGradient g(0, level, 0, 190);
    g.setColorAt(0, s.main.lighter(120));
    g.setColorAt(1, s.main.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(drink);
    // ice
    p.setBrush(QColor(255, 255, 255, 90));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Moving first and turning second spins each cube about its own centre. Save and restore
        // stop the three transforms from adding up.
        p.translate(140 + i * 20, 85 + s.rng.range(0, 25));
        p.rotate(s.rng.range(-20, 20));
        p.drawRoundedRect(QRectF(-10, -10, 20, 20), 4, 4);
        p.restore();
    }
    // straw
    p.setPen(QPen(s.accent, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(172, 170), QPointF(190, 22));
    // A thinner, lighter dashed line over the same stroke makes the straw's stripes.
    p.setPen(QPen(s.accent.lighter(150), 2, Qt::DashLine));
    p.drawLine(QPointF(172, 170), QPointF(190, 22));
    // glass outline and shine
    p.setPen(QPen(QColor(255, 255, 255, 220), 2.2));
    // The glass goes over the drink, ice and straw with a very faint white fill, so that they all
    // look as if they were behind it. An opaque brush here would hide them.
    p.setBrush(QColor(255, 255, 255, 35));
    p.drawPolygon(glass);
    p.setPen(QPen(QColor(255, 255, 255, 150), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(127, 62), QPointF(134, 178));
    citrusSlice(p, QPointF(118, 56), 18, s.detail);
}

void drawLoaf(Scene &s)
{
    QPainter &p = s.p;
    // cutting board
    softShadow(p, QPointF(165, 170), 280, 40);
    p.setPen(QPen(QColor(120, 80, 40), 1.5));
    p.setBrush(QColor(196, 150, 96));
    p.drawRoundedRect(QRectF(30, 140, 260, 42), 14, 14);
    p.setBrush(QColor(160, 112, 62));
    p.drawEllipse(QPointF(270, 161), 6, 6);
    QPainterPath loaf;
    loaf.moveTo(55, 158);
    // Both control points are at y = 70 but the crust peaks at about 92, three quarters of the way
    // up from 158. The scoring and the seeds are placed to suit that peak.
    loaf.cubicTo(50, 70, 270, 70, 265, 158);
    loaf.closeSubpath();
    QRadialGradient g(QPointF(140, 90), 150);
    g.setColorAt(0, s.main.lighter(125));
    g.setColorAt(0.7, s.main);
    g.setColorAt(1, s.main.darker(140));
    p.setPen(QPen(s.main.darker(160), 1.2));
    p.setBrush(g);
    p.drawPath(loaf);
    // scoring
    p.setPen(QPen(s.accent, 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i) {
        const double x = 95 + i * 40;
        p.drawLine(QPointF(x, 120 + s.rng.range(-3, 3)), QPointF(x + 28, 95 + s.rng.range(-3, 3)));
    }
    sprinkles(p, s.rng, QRectF(80, 95, 160, 40), 25, s.detail, 1.6);
}

// teardrop only changes the outline of each piece. Both shapes use the same positions and the same
// random shifts, so a change to the spots affects both kinds of dish.
void drawBasketOfBalls(Scene &s, bool teardrop)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 140), 270, 120, s.detail.lighter(150));
    // napkin
    p.setPen(QPen(s.accent.darker(130), 1));
    p.setBrush(s.accent);
    p.drawPolygon(
        QPolygonF{QPointF(95, 105), QPointF(225, 95), QPointF(240, 160), QPointF(85, 168)});
    // Listed roughly from the back row to the front, so nearer pieces overlap those behind them.
    const QPointF spots[] = {{120, 115}, {160, 108}, {200, 115}, {105, 145}, {145, 142},
                             {185, 144}, {222, 140}, {165, 172}, {125, 172}};
    for (const QPointF &c0 : spots) {
        const QPointF c = c0 + QPointF(s.rng.range(-3, 3), s.rng.range(-3, 3));
        QRadialGradient g(c - QPointF(6, 8), 26);
        g.setColorAt(0, s.main.lighter(140));
        g.setColorAt(1, s.main.darker(130));
        p.setPen(QPen(s.main.darker(160), 1));
        p.setBrush(g);
        if (teardrop) {
            QPainterPath drop;
            // The tip is 24 above c and the round base 16 below it. The two curves mirror each
            // other and end back at the tip, giving a drop 30 wide and 40 high.
            drop.moveTo(c + QPointF(0, -24));
            drop.cubicTo(c + QPointF(20, 0), c + QPointF(20, 16), c + QPointF(0, 16));
            drop.cubicTo(c + QPointF(-20, 16), c + QPointF(-20, 0), c + QPointF(0, -24));
            p.drawPath(drop);
        } else {
            p.drawEllipse(c, 19, 16);
        }
    }
}

// Both variants share the dish, its handles and the base layer of food. The sweet one then covers
// that layer with icing and returns early; the savoury one goes on to the browned spots and herbs.
void drawDish(Scene &s, bool savoury)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(165, 170), 290, 60);
    const QRectF dish(40, 60, 240, 130);
    QLinearGradient body(0, dish.top(), 0, dish.bottom());
    body.setColorAt(0, s.detail.lighter(115));
    body.setColorAt(1, s.detail.darker(130));
    p.setPen(QPen(s.detail.darker(160), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(dish, 26, 26);
    // handles
    p.drawRoundedRect(QRectF(24, 105, 22, 34), 8, 8);
    p.drawRoundedRect(QRectF(274, 105, 22, 34), 8, 8);
    const QRectF food = dish.adjusted(14, 12, -14, -18);
    QRadialGradient g(food.center() - QPointF(30, 20), 160);
    g.setColorAt(0, s.main.lighter(120));
    g.setColorAt(1, s.main.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(food, 18, 18);
    if (!savoury) {
        // a sheet cake under its icing, cut into squares that show the crumb
        QRadialGradient icing(food.center() - QPointF(30, 20), 170);
        icing.setColorAt(0, s.accent.lighter(135));
        icing.setColorAt(1, s.accent.darker(110));
        p.setBrush(icing);
        p.drawRoundedRect(food, 18, 18);
        // The cuts use the main colour because that is the cake under the icing. The food spans x
        // 54 to 266, so the three upright cuts fall at 107, 160 and 213, and with the level cut at
        // y = 122 they make eight pieces.
        p.setPen(QPen(s.main, 3));
        for (int i = 1; i < 4; ++i) {
            const double x = food.left() + food.width() * i / 4;
            p.drawLine(QPointF(x, food.top() + 4), QPointF(x, food.bottom() - 4));
        }
        const double y = food.center().y();
        p.drawLine(QPointF(food.left() + 4, y), QPointF(food.right() - 4, y));
        sprinkles(p, s.rng, food.adjusted(10, 8, -10, -8), 40, s.detail, 1.8);
        return;
    }
    // browned spots
    for (int i = 0; i < 22; ++i) {
        // The margins of 14 and 10 are slightly larger than a spot's radii of 12 and 9, which
        // keeps the browning off the dish's straight edges.
        const QPointF c(s.rng.range(food.left() + 14, food.right() - 14),
                        s.rng.range(food.top() + 10, food.bottom() - 10));
        QRadialGradient spot(c, 12);
        spot.setColorAt(0, QColor(s.accent.red(), s.accent.green(), s.accent.blue(), 200));
        spot.setColorAt(1, QColor(s.accent.red(), s.accent.green(), s.accent.blue(), 0));
        p.setBrush(spot);
        p.drawEllipse(c, 12, 9);
    }
    for (int i = 0; i < 4; ++i) {
        leaf(p, QPointF(110 + i * 32, 95 + s.rng.range(-8, 40)), 14, s.rng.range(0, 180),
             QColor(60, 130, 50));
    }
}

void drawFish(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 130), 290, 140, QColor(240, 244, 248));
    // From here to the restore the fish has its own coordinates, with the nose at x = -95 and the
    // tail on the right. The turn of -8 degrees is anticlockwise and lifts the tail.
    p.save();
    p.translate(155, 128);
    p.rotate(-8);
    QPainterPath fish;
    fish.moveTo(-95, 0);
    fish.cubicTo(-60, -48, 50, -45, 80, 0);
    fish.cubicTo(50, 45, -60, 48, -95, 0);
    QPainterPath tail;
    tail.moveTo(72, 0);
    tail.lineTo(112, -30);
    tail.quadTo(100, 0, 112, 30);
    tail.closeSubpath();
    QLinearGradient g(0, -40, 0, 40);
    g.setColorAt(0, s.main.darker(130));
    g.setColorAt(0.5, s.main.lighter(120));
    g.setColorAt(1, s.main.lighter(150));
    p.setPen(QPen(s.main.darker(170), 1.2));
    p.setBrush(g);
    // The tail goes first because the body overlaps it between x = 72 and 80 and hides the joint.
    p.drawPath(tail);
    p.drawPath(fish);
    p.setPen(QPen(s.main.darker(150), 1));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        // Starting at 90 degrees and sweeping 180 draws the left half of each ellipse, so the
        // scales curve towards the head.
        p.drawArc(QRectF(-40 + i * 14, -14, 16, 28), 90 * 16, 180 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(-70, -8), 7, 7);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(-71, -8), 3.5, 3.5);
    p.restore();
    // The slices and leaves come after the restore, so they are placed in picture coordinates and
    // are not tilted with the fish.
    citrusSlice(p, QPointF(88, 170), 15, s.accent);
    citrusSlice(p, QPointF(232, 170), 15, s.accent);
    for (int i = 0; i < 6; ++i) {
        leaf(p, QPointF(120 + i * 17, 178 + s.rng.range(-3, 3)), 14, s.rng.range(-50, 50),
             s.detail);
    }
}

void drawChicken(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 135), 290, 140);
    // A ring of eight lumps, 45 degrees apart on an ellipse of 112 by 46. They are painted before
    // the bird so that it covers whatever reaches under it.
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * pi * i / 8;
        blob(p, s.rng, QPointF(160 + std::cos(a) * 112, 138 + std::sin(a) * 46), 13, s.accent, 6);
    }
    // drumsticks
    for (int side : {-1, 1}) {
        p.save();
        p.translate(160 + side * 58, 150);
        p.rotate(side * 35);
        p.setPen(QPen(QColor(200, 190, 170), 1));
        p.setBrush(QColor(250, 246, 235));
        p.drawRoundedRect(QRectF(-4, 10, 8, 30), 4, 4);
        p.drawEllipse(QPointF(-4, 42), 5, 5);
        p.drawEllipse(QPointF(4, 42), 5, 5);
        QRadialGradient g(QPointF(-5, -5), 30);
        g.setColorAt(0, s.main.lighter(130));
        g.setColorAt(1, s.main.darker(130));
        p.setPen(QPen(s.main.darker(160), 1));
        p.setBrush(g);
        p.drawEllipse(QRectF(-18, -26, 36, 44));
        p.restore();
    }
    QRadialGradient g(QPointF(140, 105), 95);
    g.setColorAt(0, s.main.lighter(140));
    g.setColorAt(0.6, s.main);
    g.setColorAt(1, s.main.darker(140));
    p.setPen(QPen(s.main.darker(170), 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(95, 80, 130, 88));
    p.setPen(QPen(s.main.lighter(160), 3, Qt::SolidLine, Qt::RoundCap));
    // Runs from 100 to 160 degrees, the upper left of the ellipse, to match the off-centre
    // highlight of the gradient behind it.
    p.drawArc(QRectF(110, 90, 70, 40), 100 * 16, 60 * 16);
    for (int i = 0; i < 5; ++i) {
        leaf(p, QPointF(s.rng.range(110, 210), s.rng.range(95, 150)), 10, s.rng.range(0, 180),
             s.detail);
    }
}

void drawPasta(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 130), 280, 150);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 70; ++i) {
        const double cx = 160 + s.rng.range(-60, 60), cy = 128 + s.rng.range(-32, 32);
        const double r = s.rng.range(12, 30);
        p.setPen(QPen(i % 5 == 0 ? s.main.darker(115) : s.main, 3.2, Qt::SolidLine, Qt::RoundCap));
        // Start and sweep are picked in whole degrees and then converted to sixteenths, so a start
        // of 90 becomes 1440. The sweep is at least 120 degrees, which makes each strand a clear
        // curl and not a short dash.
        const int start = s.rng.below(360) * 16;
        p.drawArc(QRectF(cx - r, cy - r * 0.6, 2 * r, 1.2 * r), start,
                  (120 + s.rng.below(140)) * 16);
    }
    blob(p, s.rng, QPointF(160, 118), 36, s.accent, 10);
    for (int i = 0; i < 3; ++i) {
        leaf(p, QPointF(150 + i * 12, 108 + i * 4), 18, -30 + i * 40, s.detail);
    }
    sprinkles(p, s.rng, QRectF(125, 100, 75, 40), 25, QColor(250, 245, 220), 1.5);
}

void drawSweets(Scene &s)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(165, 170), 290, 60);
    p.setPen(QPen(QColor(150, 150, 155), 1.5));
    p.setBrush(QColor(215, 215, 222));
    p.drawRoundedRect(QRectF(30, 60, 260, 130), 20, 20);
    p.setBrush(QColor(232, 232, 238));
    p.drawRoundedRect(QRectF(40, 68, 240, 114), 16, 16);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Three rows of five, with centres from x = 72 to 248 and y = 88 to 164, which fits
            // the inner tray. Each paper cup is painted 4 lower and before its sweet, so only its
            // rim shows around it.
            const QPointF c(72 + col * 44, 88 + row * 38);
            p.setPen(QPen(s.detail.darker(140), 1));
            p.setBrush(s.detail);
            p.drawEllipse(c + QPointF(0, 4), 18, 15);
            QRadialGradient g(c - QPointF(5, 6), 18);
            g.setColorAt(0, s.main.lighter(150));
            g.setColorAt(1, s.main.darker(120));
            p.setPen(QPen(s.main.darker(150), 1));
            p.setBrush(g);
            p.drawEllipse(c, 14, 13);
            sprinkles(p, s.rng, QRectF(c.x() - 10, c.y() - 10, 20, 18), 6, s.accent, 1.6);
        }
    }
}

void drawSalad(Scene &s)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(165, 138), 260, 160);
    p.setPen(QPen(s.detail.darker(150), 1.5));
    p.setBrush(s.detail);
    p.drawEllipse(QPointF(160, 126), 125, 88);
    p.setBrush(s.detail.lighter(125));
    p.drawEllipse(QPointF(160, 126), 108, 74);
    for (int i = 0; i < 26; ++i) {
        // The radius of 80 is chosen with the leaf size: the longest leaf reaches 20 from its
        // middle, so leaves stay within 100 across and 72 down, inside the inner bowl's 108 by 74.
        // Raising either number can push leaves over the edge.
        const double a = s.rng.range(0, 2 * pi), r = std::sqrt(s.rng.unit()) * 80;
        leaf(p, QPointF(160 + std::cos(a) * r, 126 + std::sin(a) * r * 0.65), s.rng.range(26, 40),
             s.rng.range(0, 180), i % 3 ? s.main : s.main.lighter(130));
    }
    for (int i = 0; i < 7; ++i) {
        const double a = s.rng.range(0, 2 * pi), r = std::sqrt(s.rng.unit()) * 65;
        const QPointF c(160 + std::cos(a) * r, 126 + std::sin(a) * r * 0.6);
        p.setPen(QPen(s.accent.darker(140), 1));
        p.setBrush(s.accent);
        p.drawEllipse(c, 11, 10);
        p.setBrush(s.accent.lighter(150));
        p.drawEllipse(c, 5, 4);
    }
}

void drawPot(Scene &s)
{
    QPainter &p = s.p;
    softShadow(p, QPointF(160, 190), 240, 30);
    const QRectF rim(70, 70, 180, 40);
    QLinearGradient g(rim.left(), 0, rim.right(), 0);
    g.setColorAt(0, s.detail.darker(140));
    g.setColorAt(0.3, s.detail.lighter(130));
    g.setColorAt(1, s.detail.darker(160));
    p.setPen(QPen(s.detail.darker(180), 1.2));
    p.setBrush(g);
    // The handles are painted before the pot's body, which covers their inner ends so that they
    // look attached.
    p.drawRoundedRect(QRectF(48, 96, 30, 14), 6, 6);
    p.drawRoundedRect(QRectF(242, 96, 30, 14), 6, 6);
    QPainterPath body;
    body.moveTo(rim.left(), rim.center().y());
    body.lineTo(rim.left() + 6, 175);
    body.quadTo(160, 200, rim.right() - 6, 175);
    body.lineTo(rim.right(), rim.center().y());
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(s.detail.darker(120));
    p.drawEllipse(rim);
    QRadialGradient food(rim.center(), 90);
    food.setColorAt(0, s.main.lighter(115));
    food.setColorAt(1, s.main.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(food);
    p.drawEllipse(rim.adjusted(8, 4, -8, -3));
    for (int i = 0; i < 12; ++i) {
        // The centres stay inside the food's surface, x 78 to 242 and y 74 to 107. Pieces
        // alternate between the accent colour and a darker shade of the main one, starting with
        // the darker.
        blob(p, s.rng, QPointF(s.rng.range(100, 220), s.rng.range(82, 98)), s.rng.range(5, 9),
             i % 2 ? s.accent : s.main.darker(120), 5);
    }
    steam(p, s.rng, 160, 74);
}

void drawTarts(Scene &s)
{
    QPainter &p = s.p;
    plate(p, QPointF(160, 132), 285, 150, QColor(245, 240, 230));
    const QPointF spots[] = {{110, 105}, {170, 100}, {225, 118}, {130, 160}, {195, 160}};
    for (const QPointF &c : spots) {
        p.setPen(QPen(s.accent.darker(140), 1));
        p.setBrush(s.accent);
        QPainterPath crust;
        for (int i = 0; i <= 24; ++i) {
            // Odd points lie at 29 and even ones at 32, which makes the crimped edge. Points 0 and
            // 24 are both even and at the same angle, so the outline meets itself; an odd number
            // of steps would leave a notch.
            const double a = 2 * pi * i / 24, r = (i % 2 ? 29 : 32);
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r * 0.72);
            i == 0 ? crust.moveTo(pt) : crust.lineTo(pt);
        }
        p.drawPath(crust);
        QRadialGradient g(c, 24);
        g.setColorAt(0, s.main.lighter(115));
        g.setColorAt(1, s.main.darker(110));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 23, 16);
        for (int i = 0; i < 4; ++i) {
            const QPointF spot = c + QPointF(s.rng.range(-14, 14), s.rng.range(-9, 9));
            QRadialGradient burnt(spot, 8);
            burnt.setColorAt(0, QColor(70, 35, 10, 220));
            burnt.setColorAt(1, QColor(70, 35, 10, 0));
            p.setBrush(burnt);
            p.drawEllipse(spot, 8, 6);
        }
    }
}

// Picks one of three tablecloths at random. The table starts at y = 60 and covers the last 20 rows
// of the wall, so no gap can show between them. The wooden style also takes a random draw for each
// grain line, so the dish begins at a different point in the sequence than with the other two.
void drawBackground(QPainter &p, Seeded &rng, const QColor &main)
{
    // wall above, table below
    QLinearGradient wall(0, 0, 0, 80);
    wall.setColorAt(0, QColor(250, 244, 232));
    wall.setColorAt(1, QColor(236, 226, 206));
    p.fillRect(QRect(0, 0, illustrationWidth, 80), wall);
    const QRect table(0, 60, illustrationWidth, illustrationHeight - 60);
    const int style = rng.below(3);
    if (style == 0) { // gingham in a colour that goes with the dish
        // hsvHue gives -1 for greys, which have no hue, and those get a plain red cloth. Otherwise
        // the cloth takes the opposite hue: 30 becomes 210, and 300 wraps round to 120.
        const int hue = main.hsvHue();
        const QColor cloth =
            hue < 0 ? QColor(200, 60, 60) : QColor::fromHsv((hue + 180) % 360, 120, 200);
        p.fillRect(table, QColor(252, 250, 245));
        QColor band = cloth;
        // Being partly transparent, the bands are darker where upright and level ones cross, which
        // produces the gingham check without painting the squares.
        band.setAlpha(110);
        for (int x = 0; x < illustrationWidth; x += 32) {
            p.fillRect(QRect(x, table.top(), 16, table.height()), band);
        }
        for (int y = table.top(); y < illustrationHeight; y += 32) {
            p.fillRect(QRect(0, y, illustrationWidth, 16), band);
        }
    } else if (style == 1) { // wooden table
        p.fillRect(table, QColor(170, 118, 70));
        for (int y = table.top(); y < illustrationHeight; y += 4) {
            // One shift is used for all three channels, halved for blue, so the grain varies in
            // brightness and stays brown. At the limits of 18 the channels run from 61 to 188,
            // well inside the valid range.
            const int v = static_cast<int>(rng.range(-18, 18));
            p.fillRect(QRect(0, y, illustrationWidth, 2), QColor(170 + v, 118 + v, 70 + v / 2));
        }
        p.setPen(QPen(QColor(110, 70, 35), 2));
        for (int y = table.top() + 45; y < illustrationHeight; y += 50) {
            p.drawLine(0, y, illustrationWidth, y);
        }
    } else { // linen
        p.fillRect(table, QColor(226, 219, 200));
        p.setPen(QPen(QColor(210, 200, 178), 1));
        for (int y = table.top(); y < illustrationHeight; y += 3) {
            p.drawLine(0, y, illustrationWidth, y);
        }
        p.setPen(QPen(QColor(200, 80, 60), 3));
        p.drawLine(0, table.top() + 12, illustrationWidth, table.top() + 12);
    }
}

void drawLabel(QPainter &p, const QString &name)
{
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setBold(true);
    // Long names get a smaller letter before they lose their end.
    for (int size = 16; size >= 12; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(name) <= illustrationWidth - 40) {
            break;
        }
    }
    QFontMetrics metrics(font);
    const QString text = metrics.elidedText(name, Qt::ElideRight, illustrationWidth - 40);
    // The box follows the text, with 14 of padding on each side. Text is at most the picture's
    // width less 40, so the box leaves at least 6 free at either side.
    const int width = metrics.horizontalAdvance(text) + 28;
    const QRectF box((illustrationWidth - width) / 2.0, illustrationHeight - 34, width, 26);
    p.setPen(QPen(QColor(120, 90, 50), 1.5));
    p.setBrush(QColor(255, 250, 235, 235));
    p.drawRoundedRect(box, 8, 8);
    // Must be the same font the text was measured with, or the name could spill out of its box.
    p.setFont(font);
    p.setPen(QColor(90, 45, 20));
    p.drawText(box, Qt::AlignCenter, text);
}

// The table is built on the first call and then shared. The lambdas fix the extra argument of
// painters that draw two variants. "prato" must stay in the table because unknown kinds fall back
// to it.
const std::map<QString, std::function<void(Scene &)>> &painters()
{
    static const std::map<QString, std::function<void(Scene &)>> table = {
        {"bolo", drawCake},
        {"pudim", drawFlan},
        {"prato", drawPlateOfFood},
        {"tigela", [](Scene &s) { drawBowl(s, true); }},
        {"tigela-fria", [](Scene &s) { drawBowl(s, false); }},
        {"copo", drawGlass},
        {"pao", drawLoaf},
        {"bolinhas", [](Scene &s) { drawBasketOfBalls(s, false); }},
        {"coxinhas", [](Scene &s) { drawBasketOfBalls(s, true); }},
        {"travessa", [](Scene &s) { drawDish(s, true); }},
        {"assadeira", [](Scene &s) { drawDish(s, false); }},
        {"peixe", drawFish},
        {"frango", drawChicken},
        {"massa", drawPasta},
        {"docinhos", drawSweets},
        {"salada", drawSalad},
        {"panela", drawPot},
        {"tortinhas", drawTarts},
    };
    return table;
}

} // namespace

QStringList illustrationKinds()
{
    QStringList kinds;
    // The map is ordered by key, so the kinds come out sorted and not in the order of the table.
    for (const auto &[kind, painter] : painters()) {
        kinds << kind;
    }
    return kinds;
}

// The colour list is taken by value, so filling it up does not change the caller's list. Colours
// after the third are ignored.
QImage drawIllustration(const QString &kind, const QString &name, QList<QColor> colours)
{
    QImage image(illustrationWidth, illustrationHeight, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    while (colours.size() < 3) {
        const QColor base = colours.isEmpty() ? QColor(200, 150, 80) : colours.first();
        // With one colour given, the accent becomes a darker version of it and the detail a green;
        // with two, only the green is added.
        colours << (colours.size() == 1 ? base.darker(160) : QColor(80, 150, 60));
    }
    Seeded rng = Seeded::fromName(name);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBackground(p, rng, colours[0]);
    // The scene refers to the generator already used by the background, so the dish continues the
    // sequence from there and does not start it again.
    Scene scene{p, rng, colours[0], colours[1], colours[2]};
    const auto &table = painters();
    const auto it = table.find(kind);
    (it != table.end() ? it->second : table.at("prato"))(scene);
    drawLabel(p, name);
    // Painting has to end before the image is handed over, while the painter is still attached to
    // it.
    p.end();
    return image;
}

} // namespace generator
