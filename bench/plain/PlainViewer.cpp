#include "bench/plain/PlainViewer.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPaintEvent>
#include <QPainter>

namespace tovi::bench {

PlainViewer::PlainViewer(std::vector<Tile> tiles)
{
    for (Tile& tile : tiles)
        m_tiles.push_back(State{std::move(tile), QImage(), false, 0});
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_network.setProxy(QNetworkProxy::NoProxy);
}

void PlainViewer::Run()
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        Fetch(i);
}

std::vector<std::uint64_t> PlainViewer::FramesDrawn() const
{
    std::vector<std::uint64_t> drawn;
    for (const State& state : m_tiles)
        drawn.push_back(state.drawn);
    return drawn;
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
    if (reply->error() == QNetworkReply::NoError && picture.loadFromData(reply->readAll())) {
        state.picture = std::move(picture);
        state.fresh = true;
        update(state.tile.rect);
    }
    reply->deleteLater();
    Fetch(index);
}

void PlainViewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (State& state : m_tiles) {
        if (state.picture.isNull() || !event->rect().intersects(state.tile.rect))
            continue;
        QRect target(QPoint(), state.picture.size().scaled(state.tile.rect.size(), Qt::KeepAspectRatio));
        target.moveCenter(state.tile.rect.center());
        painter.drawImage(target, state.picture);
        if (state.fresh) {
            state.fresh = false;
            ++state.drawn;
        }
    }
}

} // namespace tovi::bench
