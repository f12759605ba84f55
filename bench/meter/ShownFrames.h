#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>

namespace tovi::bench {

/// Pictures that reached the window, counted the same way on both sides of bench_viewer: a
/// paint of the window (whose content Qt hands to the X server right after) that covers part
/// of a tile counts one shown frame for that tile when the tile holds a picture the window
/// has not carried yet. Serial tells how many pictures have been put into a tile so far.
class ShownFrames final {
public:
    using Serial = std::function<std::uint64_t(std::size_t tile)>;

    ShownFrames(std::vector<QRect> tiles, Serial serial);
    /// Called as the window paints rect.
    void Painted(const QRect& rect);
    std::uint64_t Shown(std::size_t tile) const { return m_shown[tile]; }
    std::size_t Tiles() const { return m_tiles.size(); }

private:
    std::vector<QRect> m_tiles;
    Serial m_serial;
    std::vector<std::uint64_t> m_carried;
    std::vector<std::uint64_t> m_shown;
};

} // namespace tovi::bench
