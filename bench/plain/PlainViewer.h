#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QNetworkAccessManager>
#include <QRect>
#include <QUrl>
#include <QWidget>

class QNetworkReply;
class QPaintEvent;

namespace tovi::bench {

/// A camera viewer written the obvious way with Qt alone, the yardstick of bench_viewer: per
/// tile a GET loop on one QNetworkAccessManager, QImage::loadFromData, and a repaint of the
/// tile that draws the picture with QPainter's smooth scaling, fitted into the tile.
class PlainViewer final : public QWidget {
public:
    struct Tile {
        QRect rect;
        QUrl url;
    };

    explicit PlainViewer(std::vector<Tile> tiles);
    /// Starts every tile's loop.
    void Run();
    /// Pictures drawn so far, per tile.
    std::vector<std::uint64_t> FramesDrawn() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct State {
        Tile tile;
        QImage picture;
        bool fresh = false;
        std::uint64_t drawn = 0;
    };
    void Fetch(std::size_t index);
    void Arrived(std::size_t index, QNetworkReply* reply);

    QNetworkAccessManager m_network;
    std::vector<State> m_tiles;
};

} // namespace tovi::bench
