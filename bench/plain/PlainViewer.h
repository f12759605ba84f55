#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QNetworkAccessManager>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include "bench/meter/ShownFrames.h"

class QNetworkReply;
class QPaintEvent;

namespace tovi::bench {

/// A camera viewer written the way a good naive one would be, with Qt alone, the yardstick of
/// bench_viewer: per tile a GET loop on one QNetworkAccessManager; each picture that arrives
/// is decoded (QImage::loadFromData) and smoothly scaled once, fitted into its tile of a
/// window-sized frame at the window's device pixels; a paint is a plain copy of that frame.
class PlainViewer final : public QWidget {
public:
    struct Tile {
        QRect rect;
        QUrl url;
    };

    explicit PlainViewer(std::vector<Tile> tiles);
    /// Makes the frame for the window's size and pixel ratio and starts every tile's loop.
    void Run();
    /// Pictures downloaded so far, then pictures shown so far, per tile.
    std::vector<std::uint64_t> Counts() const;
    /// What the window shows (device pixels).
    QImage Frame() const { return m_frame; }
    /// The pictures' arrivals in the window, as lines on stdout (ShownFrames).
    void PrintArrivals() const { m_shown.PrintArrivals(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct State {
        Tile tile;
        std::uint64_t downloaded = 0;
    };
    void Fetch(std::size_t index);
    void Arrived(std::size_t index, QNetworkReply* reply);

    QNetworkAccessManager m_network;
    std::vector<State> m_tiles;
    QImage m_frame;
    ShownFrames m_shown;
};

} // namespace tovi::bench
