#include "bench/meter/ShownFrames.h"

namespace tovi::bench {

ShownFrames::ShownFrames(std::vector<QRect> tiles, Serial serial)
    : m_tiles(std::move(tiles))
    , m_serial(std::move(serial))
    , m_carried(m_tiles.size(), 0)
    , m_shown(m_tiles.size(), 0)
{
}

void ShownFrames::Painted(const QRect& rect)
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        if (!rect.intersects(m_tiles[i]))
            continue;
        const std::uint64_t serial = m_serial(i);
        if (serial != m_carried[i]) {
            m_carried[i] = serial;
            ++m_shown[i];
        }
    }
}

} // namespace tovi::bench
