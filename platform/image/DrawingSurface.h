#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>

#include "platform/image/PictureTurn.h"

class QPainter;

namespace tovi {

/// The drawing context shared by the workers of one viewer layout start: a picture as big as
/// the viewer's client area. Every step (mark, text with its fill, black fill, picture copy) is
/// one locked unit, so one worker's drawing never interleaves with another's.
///
/// Callers work in logical pixels (the client area's); the pixels are the screen's device
/// pixels, devicePixelRatio to one logical pixel (also fractional), so pictures, texts and
/// marks are drawn at the screen's full resolution. A logical edge x lies at device
/// round(x * ratio), so neighbouring areas meet without a gap or an overlap.
class DrawingSurface final {
public:
    /// Identifies an area a worker drew a picture into, so it can tell later whether anything
    /// has drawn over it since.
    using WatchId = int;

    explicit DrawingSurface(QSize size, qreal devicePixelRatio = 1); // black
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    /// Logical size.
    QSize Size() const;
    qreal DevicePixelRatio() const;
    /// The device pixels of a logical area.
    QRect ToDevice(const QRect& area) const;
    /// A new size and ratio in place, all black, while drawers go on drawing: a resized window
    /// keeps its surface and its workers. Every watched area counts as drawn over.
    void Resize(QSize size, qreal devicePixelRatio);

    /// How often the screen shows a new frame: drawers need not show pictures faster.
    void SetRefreshInterval(std::chrono::microseconds interval) { m_refreshUs = interval.count(); }
    std::chrono::microseconds RefreshInterval() const
    {
        return std::chrono::microseconds(m_refreshUs.load());
    }

    void FillBlack(const QRect& rect);
    /// Filled circle in the box (l+3,t+3)-(l+10,t+10), right and bottom exclusive, with a
    /// one-pixel black outline, inside the tile only.
    void DrawStatusMark(const QRect& tile, const QColor& colour);
    /// What one drawer remembers of its last mark, so that the same mark again, with no step of
    /// any drawer since, is known to change nothing and costs no lock.
    struct MarkMemo {
        bool valid = false;
        std::uint64_t step = 0;
        QRect tile;
        QRgb colour = 0;
    };
    /// DrawStatusMark, skipped when memo shows that the surface still holds this very mark.
    void DrawStatusMark(const QRect& tile, const QColor& colour, MarkMemo& memo);
    /// White text centred both ways on one line in the default font, nothing behind the letters,
    /// inside the tile only; the tile is filled black first when asked.
    void DrawTileText(const QRect& tile, const QString& text, bool fillFirst);
    /// A dark strip across the tile's bottom edge with one line of white text: what a tile says
    /// about its camera without hiding its picture.
    void DrawBanner(const QRect& tile, const QString& text);
    /// Where DrawBanner draws in that tile.
    static QRect BannerRect(const QRect& tile);
    /// Smooth stretch of a part of a picture into destination, drawn only where destination meets
    /// clip (the tile) and the surface. The source is in the picture's own pixels and may have
    /// fractional edges (a decoder-scaled picture); a source of the destination's size is copied
    /// as it is.
    /// With a turn, source is in the turned picture's pixels and the picture is drawn turned.
    void StretchCopy(const QImage& picture, const QRectF& source, const QRect& destination, const QRect& clip,
        WatchId watch = kNoWatch, PictureTurn turn = {});
    /// As above, clipped by the surface's edges only.
    void StretchCopy(
        const QImage& picture, const QRect& source, const QRect& destination, WatchId watch = kNoWatch);

    /// Draws the whole surface at (0,0) under the lock and takes every change into it.
    void PaintTo(QPainter& painter) const;
    /// Draws only the part of the surface in region (a viewer's paint of what changed or was
    /// exposed); leaves the changes to be taken by TakeChanged.
    void PaintTo(QPainter& painter, const QRegion& region) const;
    /// A copy of the device pixels, carrying the ratio (tests read pictures back).
    QImage Copy() const;

    /// The area changed since the last TakeChanged or whole PaintTo, and forgets it: what a
    /// viewer must repaint. A burst of steps between two takes leaves one small region.
    QRegion TakeChanged();
    /// Called after a step that changed pixels while nothing changed was left to be taken, and
    /// after the first picture among changes still waiting, so a viewer that takes the changes
    /// on it sees every change, and a picture early, without being flooded. Called from
    /// the drawing thread, outside the surface lock; must not block.
    void SetChangedCallback(std::function<void()> callback);
    /// The viewer is gone: later steps draw nothing and call nothing. When Detach returns no
    /// callback is running.
    void Detach();

    static constexpr WatchId kNoWatch = -1;
    /// A new watch; a StretchCopy with it starts watching that destination.
    WatchId AddWatch();
    /// True when the last copy made with this watch went to exactly this area and no step has
    /// drawn into that area since.
    bool IsUntouched(WatchId watch, const QRect& area) const;
    /// Pictures copied so far with the watches whose last area has its centre in area (what a
    /// measurement of frames shown counts a tile's pictures by).
    std::uint64_t PicturesDrawn(const QRect& area) const;

private:
    friend class DrawingSurfaceProbe; // the read-only view of tests

    bool IsDetached() const;
    struct Watch {
        QRect area;
        bool untouched = false;
        std::uint64_t pictures = 0;
    };
    void Touch(const QRect& area, WatchId except);                          // under m_mutex
    void TouchPixel(const QPoint& pixel);                                   // under m_mutex
    void DrawMark(const QRect& tile, const QColor& colour, MarkMemo* memo); // memo set under the lock
    /// Adds area to what changed; true when the callback is due. Under m_mutex.
    bool AddChanged(const QRect& area);
    /// The same for a mark's box, which the take leaves out when the mark is back to the colour
    /// taken last and nothing else drew there.
    bool AddMarkChanged(const QRect& box, QRgb colour);
    void Notify(); // after a step whose AddChanged was true, without m_mutex
    void Stretch(const QImage& picture, const QRectF& source, const QRect& destination, const QRect& visible,
        PictureTurn turn);                     // under m_mutex; device pixels
    void FillDevice(const QRect& device);      // under m_mutex: black
    QRect DeviceRect(const QRect& area) const; // under m_mutex

    std::atomic<std::int64_t> m_refreshUs{16667};

    mutable std::mutex m_mutex;
    /// Counts the steps that took the lock; bumped under it before a step draws.
    std::atomic<std::uint64_t> m_steps{0};
    qreal m_ratio = 1;
    QSize m_size; // logical
    QImage m_image;
    bool m_bDetached = false;
    mutable QRegion m_changed;
    bool m_bPictureWaiting = false; // a picture is among m_changed; under m_mutex
    std::vector<Watch> m_watches;
    /// Each mark's box (logical), its colour now and at the last take. Under m_mutex.
    struct Mark {
        QRect box;
        QRgb colour = 0;
        QRgb taken = 0;         // 0: never taken
        bool drawnOver = false; // something else changed pixels in the box since the last take
    };
    mutable std::vector<Mark> m_marks;
    QImage m_markRed; // at device size
    QImage m_markGreen;

    std::mutex m_callbackMutex;
    std::function<void()> m_changedCallback;
};

} // namespace tovi
