#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QNetworkAccessManager>
#include <QRect>
#include <QUrl>
#include <QWidget>

class QNetworkReply;
class QPaintEvent;

namespace tovi::bench {

/// A camera viewer as users write one with Qt alone, the yardstick of bench_viewer: per tile a
/// GET loop on one QNetworkAccessManager (a snapshot asked for again as soon as it arrived, or
/// one MJPEG stream read part by part); each picture is decoded with QImage::loadFromData and
/// drawn in paintEvent with QPainter::drawImage and a smooth transform, fitted into its tile.
/// Nothing is scaled ahead and no thread of its own is started.
class PlainViewer final : public QWidget {
public:
    struct Tile {
        QRect rect;
        QUrl url;
    };

    explicit PlainViewer(std::vector<Tile> tiles);
    /// Starts every tile's loop.
    void Run();
    /// Equal tiles of an N x N grid over a window of that size, in reading order.
    static std::vector<QRect> GridRects(QSize window, int side);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct State {
        Tile tile;
        QImage picture;
        QByteArray stream; // an MJPEG stream's bytes not yet taken as parts
    };
    void Fetch(std::size_t index);
    void Finished(std::size_t index, QNetworkReply* reply);
    void StreamRead(std::size_t index, QNetworkReply* reply);
    void Show(std::size_t index, const QByteArray& jpeg);

    QNetworkAccessManager m_network;
    std::vector<State> m_tiles;
};

} // namespace tovi::bench
