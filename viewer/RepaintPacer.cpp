#include "viewer/RepaintPacer.h"

#include <algorithm>
#include <chrono>

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "platform/image/DrawingSurface.h"

namespace tovi {
namespace {

// How many refresh intervals a mark or text alone waits for a picture to carry it.
constexpr int kMarkHoldIntervals = 6;

} // namespace

RepaintPacer::RepaintPacer(QWidget& window, std::function<std::vector<QRect>()> tiles)
    : m_window(window)
    , m_tiles(std::move(tiles))
    , m_pTimer(new QTimer(&window))
{
    m_pTimer->setSingleShot(true);
    m_pTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_pTimer, &QTimer::timeout, &window, [this] { RepaintChanged(); });
}

void RepaintPacer::SetSurface(std::shared_ptr<DrawingSurface> surface)
{
    m_pSurface = std::move(surface);
    m_tileClocks.clear();
}

void RepaintPacer::Changed()
{
    if (!m_pSurface)
        return;
    // Until the held repaint has taken the changes, the workers call again only for the first
    // picture among them. In microseconds, the timer in whole milliseconds rounded down: 16.7 ms
    // rounded up to 17 would hold a 60 Hz screen to 58.8 repaints a second, and the timer is late
    // rather than early.
    const qint64 intervalUs = m_pSurface->RefreshInterval().count();
    // The green mark of a download comes a few milliseconds before its picture, and another
    // camera's picture a few milliseconds after this one's; neither may hold this picture back.
    const auto since = [intervalUs](const QElapsedTimer& clock) {
        return clock.isValid() ? clock.nsecsElapsed() / 1000 : intervalUs;
    };
    qint64 sinceUs = since(m_lastRepaint);
    const std::vector<QRect> tiles = m_tiles();
    m_tileClocks.resize(tiles.size());
    bool picture = false;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (m_pSurface->PicturesDrawn(tiles[i]) != m_tileClocks[i].shown) {
            picture = true;
            sinceUs = std::max(sinceUs, since(m_tileClocks[i].lastRepaint));
        }
    }
    // A mark or text alone waits a few intervals for the picture that usually follows it (a
    // paced camera holds the request's red mark for its interval), so that both reach the screen
    // in one repaint instead of two; a mark back to its shown colour by then is not repainted.
    if (!picture) {
        if (!m_pTimer->isActive())
            m_pTimer->start(std::chrono::milliseconds(kMarkHoldIntervals * intervalUs / 1000));
        return;
    }
    const auto wait = std::chrono::milliseconds((intervalUs - sinceUs) / 1000);
    if (sinceUs >= intervalUs)
        RepaintChanged();
    else if (!m_pTimer->isActive() || m_pTimer->remainingTimeAsDuration() > wait)
        m_pTimer->start(wait);
}

void RepaintPacer::RepaintChanged()
{
    if (!m_pSurface)
        return;
    m_pTimer->stop(); // what it waited for goes now
    m_lastRepaint.start();
    const std::vector<QRect> tiles = m_tiles();
    m_tileClocks.resize(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (const std::uint64_t pictures = m_pSurface->PicturesDrawn(tiles[i]);
            pictures != m_tileClocks[i].shown) {
            m_tileClocks[i].shown = pictures;
            m_tileClocks[i].lastRepaint.start();
        }
    }
    const QRegion changed = m_pSurface->TakeChanged();
    // One repaint for the whole refresh, of one rectangle per tile: the window paints them
    // unclipped, each a plain copy (a painter clipped to a region of several rectangles copies
    // span by span over Qt's thread pool), and hands them to the X server together.
    QRegion parts;
    QRegion rest = changed;
    for (const QRect& tile : tiles) {
        parts += (changed & tile).boundingRect();
        rest -= tile;
    }
    parts += rest.boundingRect();
    if (!parts.isEmpty())
        m_window.repaint(parts);
}

} // namespace tovi
