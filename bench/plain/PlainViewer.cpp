/*
 * Keeps one fetch loop per tile running on the GUI thread's event loop. Run starts a Fetch for
 * every tile; a reply's bytes reach Show through StreamRead when they are multipart and through
 * Finished when they are a snapshot, and Show decodes them and asks for the repaint that
 * paintEvent carries out. The callbacks find their tile by its index in m_tiles, which is filled
 * in the constructor and keeps its size afterwards.
 */
#include "bench/plain/PlainViewer.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace tovi::bench {

PlainViewer::PlainViewer(std::vector<Tile> tiles)
{
    for (Tile& tile : tiles)
        m_tiles.push_back(State{std::move(tile), {}, {}});
    // Qt then does not clear the background itself, so paintEvent has to fill the whole exposed
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_network.setProxy(QNetworkProxy::NoProxy);
}

std::vector<QRect> PlainViewer::GridRects(QSize window, int side)
{
    std::vector<QRect> rects;
    // Whole pixels only: 1920 over 7 columns gives 274 each, and the last 2 pixels on the right
    // belong to no tile.
    const int w = window.width() / side;
    const int h = window.height() / side;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            rects.emplace_back(column * w, row * h, w, h);
    return rects;
}

void PlainViewer::Run()
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        Fetch(i);
}

void PlainViewer::Fetch(std::size_t index)
{
    QNetworkReply* reply = m_network.get(QNetworkRequest(m_tiles[index].tile.url));
    connect(reply, &QNetworkReply::readyRead, this, [this, index, reply] { StreamRead(index, reply); });
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { Finished(index, reply); });
}

void PlainViewer::StreamRead(std::size_t index, QNetworkReply* reply)
{
    if (!reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"multipart/"))
        return; // a snapshot is read whole when it has finished
    // A simple multipart reader: each part's JPEG runs from its start marker to its end marker.
    State& state = m_tiles[index];
    state.stream += reply->readAll();
    QByteArray last;
    // Removing up to the end marker also drops the part headers before the picture. A picture
    // whose end marker has not come yet stays in stream for the next readyRead.
    for (;;) {
        const qsizetype start = state.stream.indexOf("\xFF\xD8");
        const qsizetype end = start < 0 ? -1 : state.stream.indexOf("\xFF\xD9", start + 2);
        if (end < 0)
            break;
        last = state.stream.mid(start, end + 2 - start);
        state.stream.remove(0, end + 2);
    }
    if (!last.isEmpty())
        Show(index, last); // of parts that came together, the newest
}

void PlainViewer::Finished(std::size_t index, QNetworkReply* reply)
{
    reply->deleteLater();
    const bool stream
        = reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"multipart/");
    if (reply->error() == QNetworkReply::NoError && !stream)
        Show(index, reply->readAll());
    // A part cut off by the end of the connection must not run into the first part of the next
    // one.
    m_tiles[index].stream.clear();
    // A failed request or an ended stream waits 500 ms, so an unreachable camera does not turn the
    // loop into a busy one.
    if (reply->error() == QNetworkReply::NoError && !stream)
        Fetch(index);
    else
        QTimer::singleShot(500, this, [this, index] { Fetch(index); });
}

void PlainViewer::Show(std::size_t index, const QByteArray& jpeg)
{
    State& state = m_tiles[index];
    if (state.picture.loadFromData(jpeg))
        update(state.tile.rect);
}

void PlainViewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(event->rect(), Qt::black);
    for (const State& state : m_tiles) {
        if (state.picture.isNull() || !event->rect().intersects(state.tile.rect))
            continue;
        // A 640x480 picture in a 960x540 tile becomes 720x540, with 120 black pixels on either
        // side.
        QRect target(QPoint(), state.picture.size().scaled(state.tile.rect.size(), Qt::KeepAspectRatio));
        target.moveCenter(state.tile.rect.center());
        painter.drawImage(target, state.picture);
    }
}

} // namespace tovi::bench
