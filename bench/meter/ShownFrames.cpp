/*
 * Turns window paints into counts of new pictures by comparing each tile's running serial with the
 * one last seen. Repainting the same picture adds nothing.
 */
#include "bench/meter/ShownFrames.h"

#include <chrono>
#include <cstdio>

#include "bench/meter/PictureStamp.h"

namespace tovi::bench {

// The counters are sized from m_tiles, since the parameter has been moved from. Starting at 0, a
// tile without a picture counts nothing.
ShownFrames::ShownFrames(std::vector<QRect> tiles, Serial serial, Middle middle)
    : m_tiles(std::move(tiles))
    , m_serial(std::move(serial))
    , m_middle(std::move(middle))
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
        // A serial going from 3 to 5 between two paints adds one shown frame, not two.
        if (serial != m_carried[i]) {
            m_carried[i] = serial;
            ++m_shown[i];
            if (m_middle) {
                const double now
                    = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                          .count();
                m_arrivals.push_back({i, StampOf(m_middle(i)), now});
            }
        }
    }
}

void ShownFrames::Print(const char* word, const std::vector<Arrival>& arrivals)
{
    for (const Arrival& arrival : arrivals)
        std::printf("%s %zu %d %.6f\n", word, arrival.tile, arrival.stamp, arrival.seconds);
    std::fflush(stdout);
}

} // namespace tovi::bench
