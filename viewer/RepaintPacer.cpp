#include "viewer/RepaintPacer.h"

#include <algorithm>
#include <chrono>

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "platform/image/DrawingSurface.h"

namespace tovi {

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
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (m_pSurface->PicturesDrawn(tiles[i]) != m_tileClocks[i].shown)
            sinceUs = std::max(sinceUs, since(m_tileClocks[i].lastRepaint));
    }
    if (sinceUs >= intervalUs)
        RepaintChanged();
    else if (!m_pTimer->isActive())
        m_pTimer->start(std::chrono::milliseconds((intervalUs - sinceUs) / 1000));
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
    // One rectangle per tile, each painted on its own: a painter clipped to a region of several
    // rectangles copies span by span over Qt's thread pool, several times the cost of copying
    // the rectangle around them.
    QRegion rest = changed;
    for (const QRect& tile : tiles) {
        const QRect part = (changed & tile).boundingRect();
        if (!part.isEmpty())
            m_window.repaint(part);
        rest -= tile;
    }
    if (!rest.isEmpty())
        m_window.repaint(rest.boundingRect());
}

} // namespace tovi
