/*
 * Keeps one picture in memory that several threads draw into and a viewer paints from. A drawing
 * step takes the surface lock, bumps the step count, changes device pixels, marks the watches it
 * drew over and adds the logical area to the pending changes. If nothing was pending before, it
 * runs the callback once the surface lock is released, under a second mutex. The viewer then takes
 * the pending region and paints it; until it does, further steps stay silent, apart from the first
 * picture among them.
 */
#include "platform/image/DrawingSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/image/BilinearStretch.h"

namespace tovi {

namespace {

// The mark is drawn once per colour into a small picture and then copied pixel by pixel: the
// download draws one mark per kilobyte, so each must cost next to nothing.
constexpr int kMarkInset = 3;
constexpr int kMarkBox = 7; // (l+3,t+3)-(l+10,t+10), right and bottom exclusive

int DeviceEdge(int logical, qreal ratio)
{
    return static_cast<int>(std::lround(logical * ratio));
}

// Only the circle is opaque: the box's corners stay transparent, and DrawMark uses that to leave
// the pixels under them alone.
QImage RenderMark(const QColor& colour, qreal ratio)
{
    const int side = DeviceEdge(kMarkBox, ratio);
    QImage mark(side, side, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setBrush(colour);
    if (ratio == 1) {
        painter.setPen(QPen(Qt::black, 0));
        // A non-antialiased outline of a w x h rectangle covers w + 1 by h + 1 pixels.
        painter.drawEllipse(QRect(0, 0, kMarkBox - 1, kMarkBox - 1));
    } else {
        // The same circle at the screen's resolution, its outline one logical pixel wide.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, ratio));
        // The pen is centred on the ellipse's path, so the path is moved in by half a pen to keep
        // the outline inside the picture. At ratio 2 the side is 14, the pen 2 wide and the path
        // runs from 1 to 13, so the ink reaches from 0 to 14.
        const qreal half = ratio / 2;
        painter.drawEllipse(QRectF(half, half, side - ratio, side - ratio));
    }
    return mark;
}

} // namespace

// The initialisers build on one another and run in the order the members are declared: ratio,
// size, image, marks. Keep that order in the class. A ratio of zero or less becomes 1, and a size
// without pixels gives a null image, on which the drawing steps return early.
DrawingSurface::DrawingSurface(QSize size, qreal devicePixelRatio)
    : m_ratio(devicePixelRatio > 0 ? devicePixelRatio : 1)
    , m_size(size.isValid() ? size : QSize())
    , m_image(m_size.isEmpty()
              ? QSize()
              : QSize(DeviceEdge(m_size.width(), m_ratio), DeviceEdge(m_size.height(), m_ratio)),
          QImage::Format_RGB32)
    , m_markRed(RenderMark(QColor(255, 0, 0), m_ratio))
    , m_markGreen(RenderMark(QColor(0, 255, 0), m_ratio))
{
    m_image.setDevicePixelRatio(m_ratio);
    m_image.fill(Qt::black);
}

QSize DrawingSurface::Size() const
{
    std::lock_guard lock(m_mutex);
    // A size of 0 x 50 is valid to QSize but has no pixels, so the null image decides and the
    // caller gets an invalid size.
    return m_image.isNull() ? QSize() : m_size;
}

qreal DrawingSurface::DevicePixelRatio() const
{
    std::lock_guard lock(m_mutex);
    return m_ratio;
}

QRect DrawingSurface::ToDevice(const QRect& area) const
{
    std::lock_guard lock(m_mutex);
    return DeviceRect(area);
}

void DrawingSurface::Resize(QSize size, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QSize logical = size.isValid() ? size : QSize();
    // The new image and marks are made before the lock is taken, so drawers wait only while they
    // are moved in.
    QImage image(logical.isEmpty()
            ? QSize()
            : QSize(DeviceEdge(logical.width(), ratio), DeviceEdge(logical.height(), ratio)),
        QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    QImage red = RenderMark(QColor(255, 0, 0), ratio);
    QImage green = RenderMark(QColor(0, 255, 0), ratio);
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        // The bump makes every MarkMemo out of date; otherwise a drawer could skip a mark that the
        // new black image no longer holds.
        m_steps.fetch_add(1, std::memory_order_relaxed);
        m_ratio = ratio;
        m_size = logical;
        m_image = std::move(image);
        m_markRed = std::move(red);
        m_markGreen = std::move(green);
        m_marks.clear();
        for (Watch& watch : m_watches)
            watch.untouched = false;
        // Changes still pending from the old size are kept, so the callback is due only when there
        // were none. PaintTo cuts the region to the new size.
        due = AddChanged(QRect(QPoint(0, 0), m_size));
    }
    if (due)
        Notify();
}

// Rounds both edges and subtracts, instead of rounding the width. At ratio 1.25 the one-pixel
// areas at 1 and 2 have edges 1, 3 and 4, so they are 2 and 1 device pixels wide and meet. Rounded
// widths would both be 1 and leave a gap at device pixel 2.
QRect DrawingSurface::DeviceRect(const QRect& area) const
{
    if (m_ratio == 1)
        return area;
    const int left = DeviceEdge(area.left(), m_ratio);
    const int top = DeviceEdge(area.top(), m_ratio);
    return QRect(left, top, DeviceEdge(area.left() + area.width(), m_ratio) - left,
        DeviceEdge(area.top() + area.height(), m_ratio) - top);
}

void DrawingSurface::FillDevice(const QRect& device)
{
    // scanLine gives a bare pointer, so the area must be cut to the image before anything is
    // written.
    const QRect part = device & QRect(QPoint(0, 0), m_image.size());
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(m_image.scanLine(y)) + part.left(), part.width(), qRgb(0, 0, 0));
}

// The flag only goes from true to false here; a new StretchCopy with the watch sets it again.
// Takes a logical area, unlike TouchPixel.
void DrawingSurface::Touch(const QRect& area, WatchId except)
{
    for (std::size_t i = 0; i < m_watches.size(); ++i) {
        if (static_cast<WatchId>(i) != except && m_watches[i].untouched && m_watches[i].area.intersects(area))
            m_watches[i].untouched = false;
    }
}

void DrawingSurface::TouchPixel(const QPoint& pixel)
{
    for (Watch& watch : m_watches)
        if (watch.untouched && DeviceRect(watch.area).contains(pixel))
            watch.untouched = false;
}

// Keeps one entry per box, so repeated marks on a tile don't grow the list. A new entry has taken
// at 0, which no mark colour equals because QColor::rgb is opaque; its first change is therefore
// always kept by TakeChanged.
bool DrawingSurface::AddMarkChanged(const QRect& box, QRgb colour)
{
    const auto found
        = std::find_if(m_marks.begin(), m_marks.end(), [&box](const Mark& m) { return m.box == box; });
    if (found == m_marks.end())
        m_marks.push_back(Mark{box, colour, 0, false});
    else
        found->colour = colour;
    const QRect visible = box & QRect(QPoint(0, 0), m_size);
    if (visible.isEmpty() || m_bDetached)
        return false;
    // Must be read before the area is added: only the step that turns an empty region into a
    // filled one calls the viewer.
    const bool due = m_changed.isEmpty();
    m_changed += visible;
    return due;
}

bool DrawingSurface::AddChanged(const QRect& area)
{
    const QRect visible = area & QRect(QPoint(0, 0), m_size);
    if (visible.isEmpty() || m_bDetached)
        return false;
    // Tells TakeChanged that a mark back in its old colour isn't enough here, since other pixels
    // in its box may have changed.
    for (Mark& mark : m_marks)
        mark.drawnOver = mark.drawnOver || mark.box.intersects(visible);
    const bool due = m_changed.isEmpty();
    m_changed += visible;
    return due;
}

// The callback runs with m_callbackMutex held, which lets Detach wait for it. It may call
// TakeChanged, as m_mutex is free by now, but not Detach or SetChangedCallback, which would lock
// the same mutex again.
void DrawingSurface::Notify()
{
    std::lock_guard lock(m_callbackMutex);
    if (m_changedCallback)
        m_changedCallback();
}

void DrawingSurface::FillBlack(const QRect& rect)
{
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        m_steps.fetch_add(1, std::memory_order_relaxed);
        FillDevice(DeviceRect(rect));
        Touch(rect, kNoWatch);
        due = AddChanged(rect);
    }
    if (due)
        Notify();
}

// The memo is read without a lock, so it must belong to a single drawing thread. If the last mark
// stored step 8 and another worker's fill made it 9, the same mark goes through DrawMark again,
// which refreshes the memo.
void DrawingSurface::DrawStatusMark(const QRect& tile, const QColor& colour, MarkMemo& memo)
{
    // A download draws one mark per kilobyte, nearly all the same green: when no step at all
    // has taken the lock since this drawer's last mark, that mark is still there as it was.
    // Every step bumps the count under the lock before it draws, so one in progress is seen.
    if (memo.valid && memo.tile == tile && memo.colour == colour.rgb()
        && m_steps.load(std::memory_order_acquire) == memo.step)
        return;
    DrawMark(tile, colour, &memo);
}

void DrawingSurface::DrawStatusMark(const QRect& tile, const QColor& colour)
{
    DrawMark(tile, colour, nullptr);
}

void DrawingSurface::DrawMark(const QRect& tile, const QColor& colour, MarkMemo* memo)
{
    const QRect logicalBox(tile.left() + kMarkInset, tile.top() + kMarkInset, kMarkBox, kMarkBox);
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        m_steps.fetch_add(1, std::memory_order_relaxed);
        const QImage* mark = &m_markRed;
        QImage custom;
        if (colour == QColor(0, 255, 0)) {
            mark = &m_markGreen;
        } else if (colour != QColor(255, 0, 0)) {
            custom = RenderMark(colour, m_ratio);
            mark = &custom;
        }
        // The size comes from the rendered mark, so the copy can't read past it. At ratio 1.5 the
        // mark is 11 pixels wide (10.5 rounded), while logical edges 3 and 10 map to 5 and 15,
        // only 10 apart.
        const QRect box(DeviceRect(logicalBox).topLeft(), mark->size());
        const QRect visible = box & DeviceRect(tile) & QRect(QPoint(0, 0), m_image.size());
        bool changed = false;
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(mark->constScanLine(y - box.top()));
            auto* to = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = visible.left(); x <= visible.right(); ++x) {
                // Nothing is blended: half-covered pixels on an antialiased rim are skipped just
                // as the transparent corners are. The comparison takes in the alpha byte, which is
                // 255 in the black that fills the surface too.
                const QRgb pixel = from[x - box.left()];
                // A mark of the colour already shown changes nothing and needs no repaint: a
                // download draws one per kilobyte.
                if (qAlpha(pixel) == 255 && to[x] != pixel) {
                    to[x] = pixel;
                    changed = true;
                    // A picture that only shares the box's empty corners is not drawn over.
                    TouchPixel(QPoint(x, y));
                }
            }
        }
        if (changed)
            due = AddMarkChanged(logicalBox & tile, colour.rgb());
        // Stored even when no pixel changed, since the mark is then known to be there. The count
        // can't move meanwhile, because it is bumped only under this lock.
        if (memo)
            *memo = MarkMemo{true, m_steps.load(std::memory_order_relaxed), tile, colour.rgb()};
    }
    if (due)
        Notify();
}

void DrawingSurface::DrawTileText(const QRect& tile, const QString& text, bool fillFirst)
{
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        m_steps.fetch_add(1, std::memory_order_relaxed);
        if (fillFirst)
            FillDevice(DeviceRect(tile));
        // Logical coordinates: the image's ratio makes the painter draw at device resolution.
        QPainter painter(&m_image);
        painter.setClipRect(tile);
        painter.setPen(Qt::white);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(tile, Qt::AlignCenter | Qt::TextSingleLine, text);
        // The whole tile counts as drawn over and changed, however little of it the letters cover.
        Touch(tile, kNoWatch);
        due = AddChanged(tile);
    }
    if (due)
        Notify();
}

QRect DrawingSurface::BannerRect(const QRect& tile)
{
    // A tile lower than the strip is covered entirely. With a font 16 high the strip is 22: a tile
    // from 100, 80 high, gets it at 158, and a tile 15 high gets a strip of 15.
    const int height = std::min(tile.height(), QFontMetrics(QFont()).height() + 6);
    return QRect(tile.left(), tile.top() + tile.height() - height, tile.width(), height);
}

void DrawingSurface::DrawBanner(const QRect& tile, const QString& text)
{
    const QRect banner = BannerRect(tile);
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        m_steps.fetch_add(1, std::memory_order_relaxed);
        // Declared after the lock, so the painter is destroyed first and has finished with the
        // image before another drawer gets in.
        QPainter painter(&m_image);
        painter.setClipRect(tile);
        painter.fillRect(banner, QColor(40, 40, 40));
        painter.setPen(Qt::white);
        // The 12 taken from the width are the two side margins of 6; a strip narrower than that
        // gives a text width of 0, not a negative one.
        painter.drawText(banner.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, banner.width() - 12)));
        Touch(banner, kNoWatch);
        due = AddChanged(banner);
    }
    if (due)
        Notify();
}

void DrawingSurface::Stretch(const QImage& picture, const QRectF& source, const QRect& destination,
    const QRect& visible, PictureTurn turn)
{
    const QRectF part = source & QRectF(QPointF(0, 0), QSizeF(TurnedSize(picture.size(), turn)));
    if (part.isEmpty())
        return;
    // A picture decoded at the destination's size needs no resampling: its rows are copied.
    const QRect whole = part.toRect();
    // A plain copy needs whole-pixel source edges, equal sizes in device pixels and the same pixel
    // format; a turned picture's rows don't lie in drawing order.
    if (turn.IsUpright() && QRectF(whole) == part && whole.size() == destination.size()
        && picture.format() == m_image.format()) {
        const qsizetype fromLine = picture.bytesPerLine();
        const qsizetype toLine = m_image.bytesPerLine();
        // Starts at the picture's pixel under the first visible one. With the source at 0, the
        // destination at 100 and visible at 120, that is column 20, byte 80 of the row. Visible
        // must lie inside both destination and image, as StretchCopy ensures.
        const uchar* from = picture.constBits() + (whole.top() + visible.top() - destination.top()) * fromLine
            + (whole.left() + visible.left() - destination.left()) * 4;
        uchar* to = m_image.bits() + visible.top() * toLine + visible.left() * 4;
        for (int y = 0; y < visible.height(); ++y)
            std::memcpy(to + y * toLine, from + y * fromLine, static_cast<std::size_t>(visible.width()) * 4);
        return;
    }
    if (picture.format() == QImage::Format_RGB32 && m_image.format() == QImage::Format_RGB32
        && StretchBilinear(picture, part, m_image, destination, visible, StretchPath::Fastest, turn))
        return;
    // Qt's filter for what the stretch leaves (a shrink below half, another pixel format): a
    // turned picture is then turned whole first, as rare as that case is.
    const QImage turned = turn.IsUpright()
        ? picture
        : picture.transformed(QTransform().rotate(turn.degrees)).mirrored(turn.mirror, false);
    QPainter painter(&m_image);
    // A painter on this image works in logical pixels, so the scale cancels the ratio: at ratio 2,
    // x = 200 becomes logical 100 and lands on device 200. It must come before the clip, which is
    // read through the current transform.
    painter.scale(1 / m_ratio, 1 / m_ratio); // device pixels
    painter.setClipRect(visible);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(destination), turned, part);
}

void DrawingSurface::StretchCopy(const QImage& picture, const QRectF& source, const QRect& destination,
    const QRect& clip, WatchId watch, PictureTurn turn)
{
    bool due = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        m_steps.fetch_add(1, std::memory_order_relaxed);
        // The cut is made in logical pixels and converted afterwards, so its edges round the same
        // way as those of neighbouring tiles.
        const QRect visible = destination & clip & QRect(QPoint(0, 0), m_size);
        if (!visible.isEmpty() && !picture.isNull())
            Stretch(picture, source, DeviceRect(destination), DeviceRect(visible), turn);
        Touch(visible, watch);
        // The watch is recorded and its picture counted even when nothing was visible. An unknown
        // id, kNoWatch included, is ignored.
        if (watch >= 0 && static_cast<std::size_t>(watch) < m_watches.size())
            m_watches[static_cast<std::size_t>(watch)]
                = Watch{destination, true, m_watches[static_cast<std::size_t>(watch)].pictures + 1};
        due = AddChanged(visible);
        // The first picture among changes still waiting is told too: the viewer may show a
        // picture at once while the marks before it wait for the screen's next refresh.
        if (!visible.isEmpty() && !m_bPictureWaiting) {
            // If a mark, then two pictures arrive between takes, the mark and the first picture
            // call the viewer and the second doesn't.
            m_bPictureWaiting = true;
            due = true;
        }
    }
    if (due)
        Notify();
}

void DrawingSurface::StretchCopy(
    const QImage& picture, const QRect& source, const QRect& destination, WatchId watch)
{
    StretchCopy(picture, QRectF(source), destination, destination, watch);
}

void DrawingSurface::PaintTo(QPainter& painter) const
{
    std::lock_guard lock(m_mutex);
    m_changed = QRegion();
    // The painter gets every mark in its present colour, so that colour becomes the one later
    // takes compare with.
    for (Mark& mark : m_marks)
        mark = Mark{mark.box, mark.colour, mark.colour, false};
    painter.drawImage(QPoint(0, 0), m_image);
}

void DrawingSurface::PaintTo(QPainter& painter, const QRegion& region) const
{
    std::lock_guard lock(m_mutex);
    // The image carries its ratio: on a window of the same ratio this is a plain copy.
    for (const QRect& rect : region& QRect(QPoint(0, 0), m_size)) {
        // Draws at the rounded device corner turned back into logical units, not at the rect's own
        // corner. At ratio 1.5 logical 1 is device 2, drawn at 1.33, which a window of that ratio
        // puts on device pixel 2 again.
        const QRect device = DeviceRect(rect);
        painter.drawImage(QPointF(device.topLeft()) / m_ratio, m_image, QRectF(device));
    }
}

QImage DrawingSurface::Copy() const
{
    std::lock_guard lock(m_mutex);
    return m_image.copy();
}

QRegion DrawingSurface::TakeChanged()
{
    std::lock_guard lock(m_mutex);
    m_bPictureWaiting = false;
    // A mark that flickered between two takes and is back to the colour the screen shows needs
    // no repaint: a camera faster than the screen would otherwise cost a put a refresh.
    for (Mark& mark : m_marks) {
        // A box taken as red, then drawn green and red again, drops out here. The result may
        // therefore be empty although the callback ran.
        if (!mark.drawnOver && mark.colour == mark.taken)
            m_changed -= mark.box;
        mark.taken = mark.colour;
        mark.drawnOver = false;
    }
    return std::exchange(m_changed, QRegion());
}

void DrawingSurface::SetChangedCallback(std::function<void()> callback)
{
    {
        std::lock_guard lock(m_mutex);
        // Emptying the pending region lets the next step that changes something call the new
        // callback; left filled, it would keep steps silent until a take.
        m_changed = QRegion();
        m_bPictureWaiting = false;
        m_marks.clear();
    }
    std::lock_guard lock(m_callbackMutex);
    m_changedCallback = std::move(callback);
}

// The flag goes first so that later steps return early; locking m_callbackMutex then waits for a
// running callback. The two locks are taken in turn, not nested, because a callback holding the
// second may need the first.
void DrawingSurface::Detach()
{
    {
        std::lock_guard lock(m_mutex);
        m_bDetached = true;
    }
    std::lock_guard lock(m_callbackMutex);
    m_changedCallback = nullptr;
}

bool DrawingSurface::IsDetached() const
{
    std::lock_guard lock(m_mutex);
    return m_bDetached;
}

// The id is the index in m_watches, from which no method here removes entries, so ids stay valid
// across Resize. IsUntouched is false until a StretchCopy uses the watch.
DrawingSurface::WatchId DrawingSurface::AddWatch()
{
    std::lock_guard lock(m_mutex);
    m_watches.push_back(Watch{});
    return static_cast<WatchId>(m_watches.size() - 1);
}

bool DrawingSurface::IsUntouched(WatchId watch, const QRect& area) const
{
    std::lock_guard lock(m_mutex);
    if (watch < 0 || static_cast<std::size_t>(watch) >= m_watches.size())
        return false;
    const Watch& entry = m_watches[static_cast<std::size_t>(watch)];
    return entry.untouched && entry.area == area && !m_bDetached;
}

// Counting by the centre puts a watch in just one of several tiles that don't overlap. Its whole
// count follows its last area, so a watch that moves to another tile takes its earlier pictures
// along.
std::uint64_t DrawingSurface::PicturesDrawn(const QRect& area) const
{
    std::lock_guard lock(m_mutex);
    std::uint64_t pictures = 0;
    for (const Watch& watch : m_watches)
        if (area.contains(watch.area.center()))
            pictures += watch.pictures;
    return pictures;
}

} // namespace tovi
