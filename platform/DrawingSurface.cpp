/*
 * Keeps an off-screen picture that can be drawn and painted from different threads. Drawing
 * methods change the image under m_mutex, mark the watches they overlap as touched, release the
 * lock and then report the change. Reports are merged: after one, no more follow until PaintTo has
 * shown the image or a new callback is set. A watch remembers where a picture was last stretched
 * and whether anything was drawn over it since. After Detach, drawing calls have no effect.
 */
#include "platform/DrawingSurface.h"

#include <QPainter>

#include <algorithm>

namespace tovi {

namespace {

// The mark is drawn once per colour into a small picture and then copied pixel by pixel: the
// download draws one mark per kilobyte, so each must cost next to nothing.
constexpr int kMarkInset = 3;
constexpr int kMarkBox = 7; // (l+3,t+3)-(l+10,t+10), right and bottom exclusive

// The transparent ground leaves the corners outside the circle with alpha 0, which is how
// DrawStatusMark knows to skip them.
QImage RenderMark(const QColor& colour)
{
    QImage mark(kMarkBox, kMarkBox, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(colour);
    // A non-antialiased outline of a w x h rectangle covers w + 1 by h + 1 pixels.
    painter.drawEllipse(QRect(0, 0, kMarkBox - 1, kMarkBox - 1));
    return mark;
}

} // namespace

// An invalid size yields a null image, on which the drawing methods return at once.
DrawingSurface::DrawingSurface(QSize size)
    : m_image(size.isValid() ? size : QSize(), QImage::Format_RGB32)
    , m_markRed(RenderMark(QColor(255, 0, 0)))
    , m_markGreen(RenderMark(QColor(0, 255, 0)))
{
    m_image.fill(Qt::black);
}

QSize DrawingSurface::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_image.size();
}

// The caller must hold m_mutex. The watch named by except is spared, so that a picture does not
// count as drawn over by itself.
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
        if (watch.untouched && watch.area.contains(pixel))
            watch.untouched = false;
}

// Call without m_mutex held: it is taken here, and released again before the callback runs, so the
// callback can read the surface. The callback runs under m_callbackMutex, which lets Detach wait
// for it.
void DrawingSurface::Changed()
{
    bool notify = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bPaintPending && !m_bDetached) {
            m_bPaintPending = true;
            notify = true;
        }
    }
    if (!notify)
        return;
    std::lock_guard lock(m_callbackMutex);
    if (m_changed)
        m_changed();
}

void DrawingSurface::FillBlack(const QRect& rect)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        QPainter painter(&m_image);
        painter.fillRect(rect, Qt::black);
        Touch(rect, kNoWatch);
    }
    Changed();
}

void DrawingSurface::DrawStatusMark(const QRect& tile, const QColor& colour)
{
    const QImage* mark = &m_markRed;
    QImage custom;
    if (colour == QColor(0, 255, 0)) {
        mark = &m_markGreen;
    } else if (colour != QColor(255, 0, 0)) {
        // Other colours are rendered anew for each call, before the lock is taken.
        custom = RenderMark(colour);
        mark = &custom;
    }
    const QRect box(tile.left() + kMarkInset, tile.top() + kMarkInset, kMarkBox, kMarkBox);
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        // A tile at (100, 50) has its box at 103..109 by 53..59. If the box is clipped,
        // subtracting its corner below still picks the matching mark pixel; if nothing is left,
        // the loops do not run.
        const QRect visible = box.intersected(m_image.rect());
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(mark->constScanLine(y - box.top()));
            auto* to = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = visible.left(); x <= visible.right(); ++x) {
                const QRgb pixel = from[x - box.left()];
                // Only opaque pixels are copied, so no blending is needed and the value suits the
                // RGB32 image as it is.
                if (qAlpha(pixel) == 255) {
                    to[x] = pixel;
                    // A picture that only shares the box's empty corners is not drawn over.
                    TouchPixel(QPoint(x, y));
                }
            }
        }
    }
    Changed();
}

void DrawingSurface::DrawTileText(const QRect& tile, const QString& text, bool fillFirst)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        QPainter painter(&m_image);
        if (fillFirst)
            painter.fillRect(tile, Qt::black);
        painter.setPen(Qt::white);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(tile, Qt::AlignCenter | Qt::TextSingleLine, text);
        // The whole tile counts as drawn over, even if only the text was added.
        Touch(tile, kNoWatch);
    }
    Changed();
}

void DrawingSurface::StretchCopy(const QImage& picture, const QRectF& source, const QRect& destination,
    WatchId watch)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bDetached || m_image.isNull())
            return;
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(destination), picture, source);
        Touch(destination, watch);
        // The watch starts afresh with the new area; an id outside the list records nothing.
        if (watch >= 0 && static_cast<std::size_t>(watch) < m_watches.size())
            m_watches[static_cast<std::size_t>(watch)] = Watch{destination, true};
    }
    Changed();
}

void DrawingSurface::StretchCopy(const QImage& picture, const QRect& source, const QRect& destination,
    WatchId watch)
{
    StretchCopy(picture, QRectF(source), destination, watch);
}

void DrawingSurface::PaintTo(QPainter& painter) const
{
    std::lock_guard lock(m_mutex);
    // Cleared under the lock that covers the painting, so a change made afterwards raises a new
    // report.
    m_bPaintPending = false;
    painter.drawImage(QPoint(0, 0), m_image);
}

QImage DrawingSurface::Copy() const
{
    std::lock_guard lock(m_mutex);
    // A deep copy, so later drawing does not affect the caller's image.
    return m_image.copy();
}

void DrawingSurface::SetChangedCallback(std::function<void()> callback)
{
    {
        std::lock_guard lock(m_mutex);
        // Changes made while no callback was set leave the flag raised; the new callback would
        // then stay silent until the next paint.
        m_bPaintPending = false;
    }
    std::lock_guard lock(m_callbackMutex);
    m_changed = std::move(callback);
}

void DrawingSurface::Detach()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag goes first to stop new reports. Taking m_callbackMutex then waits for a
        // callback running on another thread, and one already decided on finds nothing to call.
        m_bDetached = true;
    }
    std::lock_guard lock(m_callbackMutex);
    m_changed = nullptr;
}

bool DrawingSurface::IsDetached() const
{
    std::lock_guard lock(m_mutex);
    return m_bDetached;
}

// The id is the index in m_watches.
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
    // The area must match exactly: a moved or resized tile does not count as untouched.
    return entry.untouched && entry.area == area && !m_bDetached;
}

} // namespace tovi
