/*
 * Paints the program's icons, toolbar pictures and bitmaps with QPainter code instead of loading
 * image files. A request looks its number up in one of three tables that pair numbers with drawing
 * functions; Render or PaintIcon then scales the painter so that the function can work in fixed
 * coordinates, 16 x 16 for icons and buttons, 64 or 120 a side for bitmaps. No finished picture is
 * kept, so a repeated request draws again. An unknown number gives an empty picture or false. Most
 * helpers leave their pen and brush set, so the code after them has to choose its own.
 */
#include "res/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

namespace tovi {
namespace {

// One palette for every picture, so the bars and the tree look like one family.
struct Palette {
    QColor ink{0x26, 0x32, 0x3f};
    QColor green{0x5c, 0xd0, 0x6a};
    QColor greenDark{0x1e, 0x7a, 0x34};
    QColor red{0xf0, 0x5a, 0x4c};
    QColor redDark{0x9e, 0x22, 0x1a};
    QColor blue{0x4a, 0x95, 0xe8};
    QColor blueDark{0x1b, 0x4f, 0x94};
    QColor blueLight{0xb8, 0xd9, 0xf8};
    QColor steel{0x9a, 0xa6, 0xb4};
    QColor steelLight{0xe8, 0xed, 0xf2};
    QColor steelDark{0x4d, 0x59, 0x66};
    QColor amber{0xf5, 0xb7, 0x3b};
    QColor white{0xff, 0xff, 0xff};
};

const Palette& Colors()
{
    static const Palette palette;
    return palette;
}

using DrawFn = void (*)(QPainter&);

// The box that the icon and button drawings are written for. Their coordinates are literals with 8
// as the centre, so another value here would crop or shift them, not resize them.
constexpr int kIconSide = 16;
// The highest ratio Bitmap accepts: the 120-unit splash reaches 960 x 960 pixels at most.
// IconPixmap derives its own limit from it.
constexpr qreal kMaxPixelRatio = 8;

QPen Line(const QColor& color, qreal width = 1.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Light from above: every filled shape gets the same top-to-bottom shading.
QLinearGradient Shade(const QRectF& box, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// The fill ends in a brighter form of the outline's colour, so the rim stays visible at the
// bottom: at 135 percent, greenDark's value of 122 becomes about 164.
void FillShape(QPainter& p, const QPainterPath& path, const QColor& light, const QColor& dark)
{
    p.setPen(Line(dark));
    p.setBrush(Shade(path.boundingRect(), light, dark.lighter(135)));
    p.drawPath(path);
}

void FillPolygon(QPainter& p, const QPolygonF& polygon, const QColor& light, const QColor& dark)
{
    QPainterPath path;
    path.addPolygon(polygon);
    // Without this the outline would lack the edge from the last point back to the first.
    path.closeSubpath();
    FillShape(p, path, light, dark);
}

QPainterPath RoundRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPixmap Render(DrawFn draw, QSize logical, qreal dpr)
{
    // Fractional ratios are rounded to whole pixels: 16 units give 20 pixels at 1.25 and 21 at
    // 1.3.
    const QSize device(static_cast<int>(std::lround(logical.width() * dpr)),
        static_cast<int>(std::lround(logical.height() * dpr)));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so whatever the drawing leaves uncovered has to be
    // cleared first.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(dpr, dpr);
        draw(p);
    }
    // Set only after the painting has ended: a painter opened on an image that has a ratio scales
    // by it already, and p.scale would apply it a second time.
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(image);
}

QIcon MakeIcon(DrawFn draw)
{
    QIcon icon;
    // Both pixmaps count as 16 units wide but hold 16 and 32 pixels a side, so QIcon has a sharp
    // one for a dense screen.
    for (const qreal dpr : {1.0, 2.0})
        icon.addPixmap(Render(draw, QSize(kIconSide, kIconSide), dpr));
    return icon;
}

// ---- toolbar buttons --------------------------------------------------------------------

void DrawPlay(QPainter& p)
{
    const auto& c = Colors();
    FillPolygon(
        p, QPolygonF{{QPointF(3.5, 2.0), QPointF(14.0, 8.0), QPointF(3.5, 14.0)}}, c.green, c.greenDark);
}

void DrawPause(QPainter& p)
{
    const auto& c = Colors();
    FillShape(p, RoundRect(QRectF(3.5, 2.5, 3.0, 11.0), 0.8), c.red, c.redDark);
    FillShape(p, RoundRect(QRectF(9.5, 2.5, 3.0, 11.0), 0.8), c.red, c.redDark);
}

// A picture frame: a dark rim around a sky-coloured pane.
void DrawPane(QPainter& p, const QRectF& rect)
{
    // The toolbar panes mostly sit on half units: with a one-unit pen, an edge at 1.5 covers 1 to
    // 2, a full pixel column at ratio 1, and is not blurred.
    const auto& c = Colors();
    p.setPen(Line(c.steelDark));
    p.setBrush(Shade(rect, c.blueLight, c.blue));
    p.drawRect(rect);
}

void DrawSingleLayout(QPainter& p)
{
    DrawPane(p, QRectF(1.5, 2.5, 13.0, 11.0));
}

void DrawTwoPlusOneLayout(QPainter& p)
{
    DrawPane(p, QRectF(1.5, 1.5, 6.0, 4.0));
    DrawPane(p, QRectF(8.5, 1.5, 6.0, 4.0));
    DrawPane(p, QRectF(1.5, 6.5, 13.0, 8.0));
}

void DrawGrid(QPainter& p)
{
    DrawPane(p, QRectF(1.5, 1.5, 6.0, 6.0));
    DrawPane(p, QRectF(8.5, 1.5, 6.0, 6.0));
    DrawPane(p, QRectF(1.5, 8.5, 6.0, 6.0));
    DrawPane(p, QRectF(8.5, 8.5, 6.0, 6.0));
}

// A small grid with an arrow on it: the wall's next page.
void DrawNextPage(QPainter& p)
{
    DrawPane(p, QRectF(1.5, 1.5, 5.0, 5.0));
    DrawPane(p, QRectF(1.5, 9.5, 5.0, 5.0));
    const auto& c = Colors();
    FillPolygon(
        p, QPolygonF{{QPointF(8.5, 3.5), QPointF(14.5, 8.0), QPointF(8.5, 12.5)}}, c.blue, c.blueDark);
}

// One big pane and the small ones along its right and bottom: 1+5.
void DrawWallLayout(QPainter& p)
{
    DrawPane(p, QRectF(1.5, 1.5, 8.0, 8.0));
    // The small panes step by 4.5: three of 4 units with two gaps of 0.5 fill the 13 units from
    // 1.5 to 14.5.
    for (const QPointF& at :
        {QPointF(10.5, 1.5), QPointF(10.5, 6.0), QPointF(1.5, 10.5), QPointF(6.0, 10.5), QPointF(10.5, 10.5)})
        DrawPane(p, QRectF(at, QSizeF(4.0, 4.0)));
}

// Two arrows round a circle: the tour that goes round the pages.
void DrawTour(QPainter& p)
{
    const auto& c = Colors();
    p.setPen(Line(c.blueDark, 2.0));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arcs span 30
    // to 150 and 210 to 330 degrees, which leaves a 60-degree opening on each side.
    p.drawArc(QRectF(2.5, 2.5, 11.0, 11.0), 30 * 16, 120 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11.0, 11.0), 210 * 16, 120 * 16);
    FillPolygon(
        p, QPolygonF{{QPointF(12.5, 2.0), QPointF(14.5, 6.5), QPointF(10.0, 6.0)}}, c.blue, c.blueDark);
    // This head is the first one turned half a circle about (8, 8): (12.5, 2.0) becomes (3.5,
    // 14.0). Change both together.
    FillPolygon(
        p, QPolygonF{{QPointF(3.5, 14.0), QPointF(1.5, 9.5), QPointF(6.0, 10.0)}}, c.blue, c.blueDark);
}

// Four corners pointing outwards: the picture takes the whole screen.
void DrawFullScreen(QPainter& p)
{
    DrawPane(p, QRectF(4.5, 4.5, 7.0, 7.0));
    p.setPen(Line(Colors().steelDark, 1.5));
    for (const QPointF& corner :
        {QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)}) {
        const qreal dx = corner.x() < 8 ? 3.0 : -3.0;
        const qreal dy = corner.y() < 8 ? 3.0 : -3.0;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
}

// A lens: dark glass with a blue gleam and a small highlight.
void DrawLens(QPainter& p, QPointF centre, qreal radius, const QColor& rim)
{
    const auto& c = Colors();
    // The gleam is centred up and to the left. The opposite edge of the lens is about 1.5 radii
    // away from it, past the gradient's end at 1.3, and so gets plain ink.
    QRadialGradient glass(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    glass.setColorAt(0, c.blue);
    glass.setColorAt(0.6, c.blueDark);
    glass.setColorAt(1, c.ink);
    p.setPen(Line(rim));
    p.setBrush(glass);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    const qreal spot = std::max(radius * 0.28, 0.6);
    p.drawEllipse(centre - QPointF(radius * 0.38, radius * 0.38), spot, spot);
}

void DrawPhotoCamera(QPainter& p)
{
    const auto& c = Colors();
    QPainterPath body = RoundRect(QRectF(1.5, 4.5, 13.0, 9.0), 1.5);
    QPainterPath hump;
    hump.addPolygon(QPolygonF{{QPointF(5.0, 5.0), QPointF(6.2, 2.5), QPointF(9.8, 2.5), QPointF(11.0, 5.0)}});
    hump.closeSubpath();
    // Uniting the shapes first gives one outline; drawn apart, their rims would cross where the
    // hump meets the body.
    FillShape(p, body.united(hump), c.steel, c.steelDark);
    p.setPen(Qt::NoPen);
    p.setBrush(c.amber);
    p.drawRect(QRectF(11.5, 6.0, 2.0, 1.5));
    DrawLens(p, QPointF(8.0, 9.0), 3.0, c.ink);
}

void DrawFilmStrip(QPainter& p)
{
    const auto& c = Colors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(QRectF(3.0, 1.0, 10.0, 14.0), 1.0, 1.0);
    p.setBrush(c.steelLight);
    for (const qreal y : {2.0, 5.0, 8.0, 11.0}) {
        p.drawRect(QRectF(4.0, y + 0.5, 1.0, 1.5));
        p.drawRect(QRectF(11.0, y + 0.5, 1.0, 1.5));
    }
    for (const qreal y : {2.0, 8.5}) {
        const QRectF frame(6.0, y, 4.0, 5.5);
        p.setBrush(Shade(frame, c.blueLight, c.blue));
        p.drawRect(frame);
    }
}

void DrawVideoCamera(QPainter& p)
{
    const auto& c = Colors();
    // Film reels on top, then the body and the lens hood pointing right.
    for (const qreal x : {4.0, 8.5}) {
        p.setPen(Line(c.steelDark));
        p.setBrush(Shade(QRectF(x - 2, 1.5, 4, 4), c.steelLight, c.steel));
        p.drawEllipse(QPointF(x, 3.5), 2.0, 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c.steelDark);
        p.drawEllipse(QPointF(x, 3.5), 0.6, 0.6);
    }
    FillShape(p, RoundRect(QRectF(1.5, 6.5, 9.0, 7.0), 1.2), c.steel, c.steelDark);
    FillPolygon(p,
        QPolygonF{{QPointF(10.5, 8.5), QPointF(14.5, 6.5), QPointF(14.5, 13.5), QPointF(10.5, 11.5)}},
        c.steel, c.steelDark);
    p.setPen(Qt::NoPen);
    p.setBrush(c.red);
    p.drawEllipse(QPointF(3.7, 8.7), 0.9, 0.9);
}

void DrawZoomBarToggle(QPainter& p)
{
    const auto& c = Colors();
    FillShape(p, RoundRect(QRectF(2.5, 2.5, 11.0, 2.0), 0.5), c.blue, c.blueDark);
    FillPolygon(
        p, QPolygonF{{QPointF(2.5, 13.5), QPointF(8.0, 7.0), QPointF(13.5, 13.5)}}, c.blue, c.blueDark);
}

void DrawMagnifier(QPainter& p, bool plus)
{
    const auto& c = Colors();
    // The handle comes first: its round cap reaches back inside the rim, and the glass painted
    // next hides it.
    p.setPen(Line(c.steelDark, 2.6));
    p.drawLine(QPointF(10.6, 10.6), QPointF(14.2, 14.2));
    p.setPen(Line(c.ink, 1.2));
    QRadialGradient glass(QPointF(5.5, 5.5), 6.0);
    glass.setColorAt(0, c.white);
    glass.setColorAt(1, c.blueLight);
    p.setBrush(glass);
    p.drawEllipse(QPointF(7.0, 7.0), 4.9, 4.9);
    // Flat caps end the strokes exactly at 4.5 and 9.5; round ones would add one unit at each end.
    p.setPen(QPen(c.blueDark, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4.5, 7.0), QPointF(9.5, 7.0));
    if (plus)
        p.drawLine(QPointF(7.0, 4.5), QPointF(7.0, 9.5));
}

void DrawZoomIn(QPainter& p)
{
    DrawMagnifier(p, true);
}

void DrawZoomOut(QPainter& p)
{
    DrawMagnifier(p, false);
}

// One arrow, pointing right; the others are quarter turns of it about the centre.
void DrawArrow(QPainter& p, qreal degrees)
{
    const auto& c = Colors();
    const QPolygonF right{{QPointF(1.5, 5.5), QPointF(8.5, 5.5), QPointF(8.5, 1.5), QPointF(14.5, 8.0),
        QPointF(8.5, 14.5), QPointF(8.5, 10.5), QPointF(1.5, 10.5)}};
    QTransform turn;
    // QTransform applies the last call first: a point is moved so that the centre becomes the
    // origin, turned, then moved back. As y points down, 90 degrees is clockwise: the tip (14.5,
    // 8) goes to (8, 14.5).
    turn.translate(8, 8).rotate(degrees).translate(-8, -8);
    // Turning the points and not the painter keeps the shading running from top to bottom in all
    // four directions.
    FillPolygon(p, turn.map(right), c.blue, c.blueDark);
}

void DrawArrowLeft(QPainter& p)
{
    DrawArrow(p, 180);
}

void DrawArrowUp(QPainter& p)
{
    DrawArrow(p, -90);
}

void DrawArrowRight(QPainter& p)
{
    DrawArrow(p, 0);
}

void DrawArrowDown(QPainter& p)
{
    DrawArrow(p, 90);
}

void DrawGear(QPainter& p)
{
    const auto& c = Colors();
    constexpr int kTeeth = 8;
    constexpr qreal kOuter = 7.2;
    constexpr qreal kRoot = 5.0;
    constexpr qreal kStep = 2 * std::numbers::pi / kTeeth;
    QPolygonF outline;
    for (int i = 0; i < kTeeth; ++i) {
        const qreal mid = i * kStep;
        // Each tooth is a trapezoid: wider at the root than at the tip.
        for (const auto& [radius, offset] : std::array<std::pair<qreal, qreal>, 4>{
                 {{kRoot, -0.36}, {kOuter, -0.2}, {kOuter, 0.2}, {kRoot, 0.36}}}) {
            // With 45 degrees for each tooth, an offset of 0.36 comes to 17.8 degrees and 0.2 to
            // 9.9. Offset times 1.1 must stay below 0.5, or neighbouring teeth would overlap.
            const qreal a = mid + offset * kStep * 1.1;
            outline << QPointF(8 + radius * std::cos(a), 8 + radius * std::sin(a));
        }
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    path.addEllipse(QPointF(8, 8), 2.2, 2.2);
    // The hub lies inside both the outline and the ellipse, and the odd-even rule leaves such an
    // area unfilled, so the background shows through it.
    path.setFillRule(Qt::OddEvenFill);
    FillShape(p, path, c.steelLight, c.steelDark);
}

void DrawBadge(QPainter& p)
{
    const auto& c = Colors();
    QPainterPath disc;
    disc.addEllipse(QRectF(1.0, 1.0, 14.0, 14.0));
    FillShape(p, disc, c.blue, c.blueDark);
}

void DrawExclamation(QPainter& p)
{
    DrawBadge(p);
    // The badge left its outline pen set; without this the white shapes would get a dark blue rim.
    p.setPen(Qt::NoPen);
    p.setBrush(Colors().white);
    p.drawRoundedRect(QRectF(7.0, 3.5, 2.0, 6.5), 1.0, 1.0);
    p.drawEllipse(QPointF(8.0, 12.0), 1.15, 1.15);
}

void DrawQuestion(QPainter& p)
{
    DrawBadge(p);
    QPainterPath hook;
    hook.moveTo(5.6, 6.2);
    // A negative sweep runs clockwise: from the left side over the top and round to the lower
    // right, near (8.8, 8.3). arcTo also draws a line from the current point to the arc's start,
    // so the hook is one unbroken stroke.
    hook.arcTo(QRectF(5.6, 3.6, 4.8, 4.8), 180, -250);
    hook.quadTo(QPointF(8.0, 8.6), QPointF(8.0, 9.8));
    p.setPen(Line(Colors().white, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Colors().white);
    p.drawEllipse(QPointF(8.0, 12.3), 1.15, 1.15);
}

// ---- icons --------------------------------------------------------------------------------

// A wall-mounted surveillance camera drawn in a 16 x 16 box scaled by `scale` at `origin`;
// outlines stay one pixel wide whatever the scale.
void DrawSecurityCamera(QPainter& p, QPointF origin, qreal scale)
{
    const auto& c = Colors();
    // Saved because DrawSplash and others share the painter: they go on in their own coordinates
    // after this call.
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    // The pen is scaled along with the painter, so its width is divided beforehand: at scale 4 it
    // is 0.25, which comes out as one unit of the caller's.
    const qreal px = 1.0 / scale;
    // Mount: arm down from the body to a plate on the wall at the right.
    p.setPen(QPen(c.ink, px));
    p.setBrush(c.steelDark);
    // The mount is painted first because the body, which ends at 9.0, has to cover the top of the
    // arm at 8.5.
    p.drawRect(QRectF(8.0, 8.5, 2.0, 3.5));
    p.drawRect(QRectF(8.0, 10.5, 5.0, 1.5));
    p.drawRoundedRect(QRectF(12.5, 8.5, 2.5, 6.0), 0.6, 0.6);
    // Body with its sun hood.
    const QRectF body(2.5, 4.5, 10.0, 4.5);
    p.setPen(QPen(c.ink, px, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Shade(body, c.steelLight, c.steel));
    p.drawRoundedRect(body, 1.0, 1.0);
    p.setBrush(c.steelDark);
    p.drawRoundedRect(QRectF(1.0, 2.8, 12.5, 1.9), 0.6, 0.6);
    // Lens at the front (left) and the red activity light at the back.
    p.setPen(QPen(c.ink, px));
    p.setBrush(c.blueDark);
    p.drawRoundedRect(QRectF(0.8, 5.3, 2.2, 2.9), 0.6, 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c.red);
    p.drawEllipse(QPointF(10.8, 6.75), 0.9, 0.9);
    p.restore();
}

void DrawOneCamera(QPainter& p)
{
    DrawSecurityCamera(p, QPointF(0, 0.5), 1.0);
}

// A group is a folder holding cameras: the amber folder sets it apart from a camera by colour
// and outline even at 16 pixels, the camera in front says what it holds.
void DrawSeveralCameras(QPainter& p)
{
    const auto& c = Colors();
    QPainterPath folder;
    folder.moveTo(0.5, 3.0);
    folder.lineTo(5.5, 3.0);
    folder.lineTo(7.0, 4.5);
    folder.lineTo(15.5, 4.5);
    folder.lineTo(15.5, 14.5);
    folder.lineTo(0.5, 14.5);
    folder.closeSubpath();
    FillShape(p, folder, c.amber.lighter(115), c.amber.darker(160));
    p.setPen(Line(c.amber.darker(160)));
    p.drawLine(QPointF(0.5, 6.0), QPointF(15.5, 6.0));
    // At 0.75 the hood starts at 5 + 2.8 x 0.75 = 7.1, below the crease at 6, so the top of the
    // folder stays visible.
    DrawSecurityCamera(p, QPointF(2.0, 5.0), 0.75);
}

// The product's mark: a lens on a blue tile, scaled to `side` pixels (a plus on it would read
// "add", as in menus).
void DrawProductMark(QPainter& p, qreal side)
{
    const auto& c = Colors();
    const qreal u = side / 16.0;
    const QRectF tile(0.5 * u, 0.5 * u, 15.0 * u, 15.0 * u);
    // At side 16, u is 1 and u * 0.5 would give a half-unit outline; the floor keeps it at one
    // unit until u passes 2.
    p.setPen(QPen(c.blueDark, std::max(1.0, u * 0.5)));
    p.setBrush(Shade(tile, c.blue, c.blueDark));
    p.drawRoundedRect(tile, 3.2 * u, 3.2 * u);
    // Lens ring.
    const QPointF centre(8.0 * u, 8.0 * u);
    p.setPen(QPen(c.ink, std::max(1.0, u * 0.4)));
    p.setBrush(Shade(QRectF(centre.x() - 5 * u, centre.y() - 5 * u, 10 * u, 10 * u), c.white, c.steel));
    p.drawEllipse(centre, 5.2 * u, 5.2 * u);
    DrawLens(p, centre, 3.4 * u, c.ink);
}

void DrawProgramIcon(QPainter& p)
{
    DrawProductMark(p, kIconSide);
}

// ---- bitmaps --------------------------------------------------------------------------------

// The program's icon, drawn large: the same picture the window manager and the menus show.
void DrawProductLogo(QPainter& p)
{
    // Scaling the painter, not passing side 64, enlarges the outlines as well: the tile's one-unit
    // rim becomes 4 units wide, where DrawProductMark with side 64 would make it 2.
    p.scale(64.0 / kIconSide, 64.0 / kIconSide);
    DrawProgramIcon(p);
}

// The maker's emblem: a signal mast sending waves, on a dark disc.
void DrawMakerLogo(QPainter& p)
{
    const auto& c = Colors();
    const QRectF disc(2, 2, 60, 60);
    p.setPen(QPen(c.ink, 2));
    p.setBrush(Shade(disc, c.steelDark, c.ink));
    p.drawEllipse(disc);
    p.setPen(QPen(c.amber, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF source(32, 36);
    // The radii step by 8 and the pen is 4 wide, so waves and gaps are equally wide. Each arc runs
    // from 45 to 135 degrees, which centres it on straight up.
    for (const qreal radius : {9.0, 17.0, 25.0}) {
        const QRectF arc(source.x() - radius, source.y() - radius, 2 * radius, 2 * radius);
        p.drawArc(arc, 45 * 16, 90 * 16);
    }
    p.setPen(QPen(c.steelLight, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(source, QPointF(24, 54));
    p.drawLine(source, QPointF(40, 54));
    p.setPen(Qt::NoPen);
    p.setBrush(c.amber);
    p.drawEllipse(source, 4.5, 4.5);
}

void DrawSplash(QPainter& p)
{
    const auto& c = Colors();
    const QRectF all(0, 0, 120, 120);
    QLinearGradient sky(all.topLeft(), all.bottomRight());
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x63));
    sky.setColorAt(1, QColor(0x0d, 0x17, 0x26));
    p.fillRect(all, sky);
    // The camera's field of view, a soft beam towards the lower left.
    QPainterPath beam;
    // The beam starts at the lens of the camera painted over it below: at scale 4 from (31, 4),
    // the lens begins at x = 31 + 0.8 x 4 = 34.2 and covers y from 25.2 to 36.8. If the camera
    // moves, these points must move with it.
    beam.moveTo(34, 25);
    beam.lineTo(34, 35);
    beam.lineTo(0, 80);
    beam.lineTo(0, 42);
    beam.closeSubpath();
    QLinearGradient beamShade(QPointF(34, 30), QPointF(0, 60));
    beamShade.setColorAt(0, QColor(0xb8, 0xd9, 0xf8, 120));
    beamShade.setColorAt(1, QColor(0xb8, 0xd9, 0xf8, 0));
    p.fillPath(beam, beamShade);
    DrawSecurityCamera(p, QPointF(31, 4), 4.0);
    // The product name with the green plus of the product's mark, on a soft shadow.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(32);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("Tovi"));
    constexpr qreal kPlusRadius = 9.0;
    const QRectF box = name.boundingRect();
    // The name, a gap of 3 and the badge are centred as one. A name 70 units wide gives 91, so it
    // starts at 14.5 and the badge ends at 105.5. Measuring the outline keeps this true when
    // another font stands in for DejaVu Sans.
    const qreal width = box.width() + 3 + 2 * kPlusRadius;
    // Subtracting the box's own left and bottom places the visible letters, not the text's origin;
    // their lowest point lands on 96.
    name.translate(60 - width / 2 - box.left(), 96 - box.bottom());
    p.fillPath(name.translated(1.0, 1.5), QColor(0, 0, 0, 120));
    p.fillPath(name, Shade(name.boundingRect(), c.white, c.blueLight));
    const QPointF plus(
        name.boundingRect().right() + 3 + kPlusRadius, name.boundingRect().top() + kPlusRadius - 1);
    p.setPen(QPen(c.greenDark, 1.2));
    p.setBrush(Shade(QRectF(plus.x() - kPlusRadius, plus.y() - kPlusRadius, 2 * kPlusRadius, 2 * kPlusRadius),
        c.green, c.greenDark));
    p.drawEllipse(plus, kPlusRadius, kPlusRadius);
    p.setPen(QPen(c.white, 3.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(plus - QPointF(5, 0), plus + QPointF(5, 0));
    p.drawLine(plus - QPointF(0, 5), plus + QPointF(0, 5));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(c.blueLight);
    // Translated at the moment of drawing: a bitmap made before SetLanguage installs a translator
    // keeps the source text.
    p.drawText(
        QRectF(0, 101, 120, 14), Qt::AlignCenter, QCoreApplication::translate("Pictures", "видеонаблюдение"));
}

struct Picture {
    int id;
    DrawFn draw;
};

constexpr std::array kIcons{
    Picture{kIconProgram, DrawProgramIcon},
    Picture{kIconCamera, DrawOneCamera},
    Picture{kIconCameras, DrawSeveralCameras},
};

// The commands in the three toolbar lists below need an entry here, or ToolbarIcon returns an
// empty icon for them. The table also holds commands that none of those lists names, such as
// kCmdGrid.
constexpr std::array kButtons{
    Picture{kCmdView, DrawPlay},
    Picture{kCmdSettings, DrawGear},
    Picture{kCmdAbout, DrawExclamation},
    Picture{kCmdHelp, DrawQuestion},
    Picture{kCmdContinue, DrawPlay},
    Picture{kCmdPause, DrawPause},
    Picture{kCmdSingleView, DrawSingleLayout},
    Picture{kCmdLayout21, DrawTwoPlusOneLayout},
    Picture{kCmdGrid, DrawGrid},
    Picture{kCmdFullScreen, DrawFullScreen},
    Picture{kCmdNextPage, DrawNextPage},
    Picture{kCmdWallLayout, DrawWallLayout},
    Picture{kCmdTour, DrawTour},
    Picture{kCmdSnapshot, DrawPhotoCamera},
    Picture{kCmdSaveEvery, DrawFilmStrip},
    Picture{kCmdCameraList, DrawVideoCamera},
    Picture{kCmdZoomBar, DrawZoomBarToggle},
    Picture{kCmdZoomIn, DrawZoomIn},
    Picture{kCmdZoomOut, DrawZoomOut},
    Picture{kCmdPanLeft, DrawArrowLeft},
    Picture{kCmdPanUp, DrawArrowUp},
    Picture{kCmdPanRight, DrawArrowRight},
    Picture{kCmdPanDown, DrawArrowDown},
};

// side is both the bitmap's size in units and the box that draw is written for. If the two
// disagree, the picture is cropped or leaves an empty margin.
struct BitmapPicture {
    int id;
    int side;
    DrawFn draw;
};

constexpr std::array kBitmaps{
    BitmapPicture{kBitmapMakerLogo, 64, DrawMakerLogo},
    BitmapPicture{kBitmapSplash, 120, DrawSplash},
    BitmapPicture{kBitmapProductLogo, 64, DrawProductLogo},
};

constexpr std::array kTreeButtons{kCmdView, kCmdSettings, kCmdAbout, kCmdHelp};
constexpr std::array kViewerButtons{kCmdContinue, kCmdPause, kCmdSingleView, kCmdLayout21, kCmdSnapshot,
    kCmdSaveEvery, kCmdCameraList, kCmdZoomBar};
constexpr std::array kZoomButtons{kCmdZoomIn, kCmdZoomOut, kCmdPanLeft, kCmdPanUp, kCmdPanRight, kCmdPanDown};

// Returns the first entry with this number, so numbers have to be unique within a table. The
// pointer leads into the table, which must outlive it, as the constants above do.
template <typename Table>
const typename Table::value_type* Find(const Table& table, int id)
{
    const auto found = std::ranges::find(table, id, &Table::value_type::id);
    return found == table.end() ? nullptr : &*found;
}

} // namespace

QIcon ToviIcon(int id)
{
    const auto* picture = Find(kIcons, id);
    if (!picture)
        return QIcon();
    QIcon icon = MakeIcon(picture->draw);
    // Window managers show the program's icon larger than the tree does; give them sharp sizes.
    if (id == kIconProgram) {
        // IconPixmap gives these a ratio of 1, so they count as 32, 48 and 64 units wide, beside
        // the 16-unit pair from MakeIcon.
        for (const int side : {32, 48, 64})
            icon.addPixmap(IconPixmap(id, side));
    }
    return icon;
}

// Renders the 16-unit drawing at the ratio side / 16, which is 3 for a side of 48. The limit is 16
// x 8 x 4 = 512 pixels; a larger side, zero or a negative one gives a null pixmap.
QPixmap IconPixmap(int id, int side)
{
    const auto* picture = Find(kIcons, id);
    if (!picture || side <= 0 || side > kIconSide * kMaxPixelRatio * 4)
        return QPixmap();
    QPixmap pixmap = Render(picture->draw, QSize(kIconSide, kIconSide), side / qreal(kIconSide));
    // Render left the ratio on the pixmap, by which 48 pixels would count as 16 units; here side
    // means pixels.
    pixmap.setDevicePixelRatio(1);
    return pixmap;
}

// Draws straight onto the caller's painter at its current origin, with no pixmap between, so the
// shapes follow the painter's own scale without blur. When the result is false the painter was not
// touched; otherwise save and restore give back its state.
bool PaintIcon(int id, QPainter& painter, int side)
{
    const auto* picture = Find(kIcons, id);
    if (!picture || side <= 0)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / qreal(kIconSide), side / qreal(kIconSide));
    picture->draw(painter);
    painter.restore();
    return true;
}

QIcon ToolbarIcon(int command)
{
    const auto* picture = Find(kButtons, command);
    return picture ? MakeIcon(picture->draw) : QIcon();
}

// A ratio of zero, below zero or NaN gives a null pixmap: NaN compares false with everything,
// which !(dpr > 0) turns into a refusal. At 1.5 the splash has 180 pixels a side and still counts
// as 120 units.
QPixmap Bitmap(int id, qreal dpr)
{
    const auto* picture = Find(kBitmaps, id);
    // A bound on the ratio keeps a bad argument from asking for a huge image.
    if (!picture || !(dpr > 0) || dpr > kMaxPixelRatio)
        return QPixmap();
    return Render(picture->draw, QSize(picture->side, picture->side), dpr);
}

// The spans refer to arrays that live as long as the program, so a caller may keep them. Their
// order is that of the lists above, and an unknown bar gives an empty span.
std::span<const int> ToolbarButtons(int toolbar)
{
    switch (toolbar) {
    case kToolbarTree:
        return kTreeButtons;
    case kToolbarViewer:
        return kViewerButtons;
    case kToolbarZoom:
        return kZoomButtons;
    default:
        return {};
    }
}

} // namespace tovi
