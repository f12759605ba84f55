/*
 * Keeps one request per tile in flight: Arrived draws the reply's picture into the shared m_frame,
 * schedules a paint and fetches again. paintEvent lets m_shown compare the download counts, then
 * copies the exposed part of the frame. Run sizes the frame once, so the window needs its final
 * geometry before it.
 */
#include "bench/plain/PlainViewer.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPaintEvent>
#include <QPainter>

namespace tovi::bench {
namespace {

std::vector<QRect> RectsOf(const std::vector<PlainViewer::Tile>& tiles)
{
    std::vector<QRect> rects;
    for (const PlainViewer::Tile& tile : tiles)
        rects.push_back(tile.rect);
    return rects;
}

} // namespace

// The rectangles are copied out before the body moves the tiles away. The two lambdas read m_tiles
// and m_frame only when a paint calls them.
PlainViewer::PlainViewer(std::vector<Tile> tiles)
    : m_shown(
        RectsOf(tiles), [this](std::size_t tile) { return m_tiles[tile].downloaded; },
        [this](std::size_t tile) {
            const QPointF middle = QPointF(m_tiles[tile].tile.rect.center()) * m_frame.devicePixelRatio();
            return m_frame.pixel(middle.toPoint());
        })
{
    for (Tile& tile : tiles)
        m_tiles.push_back(State{std::move(tile), 0});
    // paintEvent covers its whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void PlainViewer::Run()
{
    const qreal ratio = devicePixelRatioF();
    m_frame = QImage(size() * ratio, QImage::Format_RGB32);
    m_frame.setDevicePixelRatio(ratio);
    m_frame.fill(Qt::black);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        Fetch(i);
}

std::vector<std::uint64_t> PlainViewer::Counts() const
{
    std::vector<std::uint64_t> counts;
    for (const State& state : m_tiles)
        counts.push_back(state.downloaded);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        counts.push_back(m_shown.Shown(i));
    return counts;
}

void PlainViewer::Fetch(std::size_t index)
{
    QNetworkReply* reply = m_network.get(QNetworkRequest(m_tiles[index].tile.url));
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { Arrived(index, reply); });
}

void PlainViewer::Arrived(std::size_t index, QNetworkReply* reply)
{
    State& state = m_tiles[index];
    QImage picture;
    // A failed or undecodable reply leaves the old picture and the count alone; the tile simply
    // asks again.
    if (reply->error() == QNetworkReply::NoError && picture.loadFromData(reply->readAll())) {
        // Scaled once, at the screen's pixels, when it arrives.
        const qreal ratio = m_frame.devicePixelRatio();
        const QRect tile = state.tile.rect;
        const QRect device(
            (QRectF(tile).topLeft() * ratio).toPoint(), (QSizeF(tile.size()) * ratio).toSize());
        // At ratio 1 a 1920x1080 picture in a 960x600 tile becomes 960x540, with 30 rows above and
        // below left as they were.
        QRect target(QPoint(), picture.size().scaled(device.size(), Qt::KeepAspectRatio));
        target.moveCenter(device.center());
        const QImage scaled = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        QPainter painter(&m_frame);
        painter.resetTransform();
        // Undoes the frame's own pixel ratio, so that the scaled picture is copied pixel for
        // pixel.
        painter.scale(1 / ratio, 1 / ratio);
        painter.drawImage(target.topLeft(), scaled);
        // Raised once the pixels are in the frame, so the paint that sees the new count also
        // carries the picture.
        ++state.downloaded;
        update(tile);
    }
    // Deferred, because this runs inside the reply's own signal.
    reply->deleteLater();
    Fetch(index);
}

void PlainViewer::paintEvent(QPaintEvent* event)
{
    m_shown.Painted(event->rect());
    QPainter painter(this);
    const QRect rect = event->rect();
    const qreal ratio = m_frame.devicePixelRatio();
    painter.drawImage(
        QRectF(rect), m_frame, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
}

} // namespace tovi::bench
