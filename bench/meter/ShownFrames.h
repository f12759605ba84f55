#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>
#include <QRgb>

namespace tovi::bench {

/// Pictures that reached the window, counted the same way on both sides of bench_viewer: a
/// paint of the window (whose content Qt hands to the X server right after) that covers part
/// of a tile counts one shown frame for that tile when the tile holds a picture the window
/// has not carried yet. Serial tells how many pictures have been put into a tile so far.
/// With a Middle, each shown frame also notes the stamp (PictureStamp) of the pixel in the
/// tile's middle and the steady clock's time then: the picture's arrival in the window.
class ShownFrames final {
public:
    using Serial = std::function<std::uint64_t(std::size_t tile)>;
    using Middle = std::function<QRgb(std::size_t tile)>;
    struct Arrival {
        std::size_t tile = 0;
        int stamp = -1;
        double seconds = 0; // steady clock, the same clock in every process of the machine
    };

    ShownFrames(std::vector<QRect> tiles, Serial serial, Middle middle = {});
    /// Called as the window paints rect.
    void Painted(const QRect& rect);
    std::uint64_t Shown(std::size_t tile) const { return m_shown[tile]; }
    std::size_t Tiles() const { return m_tiles.size(); }
    /// One line "arrived <tile> <stamp> <seconds>" per arrival noted, on stdout.
    void PrintArrivals() const { Print("arrived", m_arrivals); }
    /// One line "<word> <tile> <stamp> <seconds>" per arrival, on stdout.
    static void Print(const char* word, const std::vector<Arrival>& arrivals);

private:
    std::vector<QRect> m_tiles;
    Serial m_serial;
    Middle m_middle;
    std::vector<std::uint64_t> m_carried;
    std::vector<std::uint64_t> m_shown;
    std::vector<Arrival> m_arrivals;
};

} // namespace tovi::bench
