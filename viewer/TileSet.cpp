#include "viewer/TileSet.h"

#include <utility>

#include "capture/CToviThread.h"

namespace tovi {

TileSet::TileSet(std::function<void()> stopWait)
    : m_stopWait(std::move(stopWait))
{
}

bool TileSet::Start(const TileLayout& layout, const Create& create)
{
    m_layout = layout;
    // A stopped worker still finishing its cycle is WorkerOwner's.
    for (const Tile& tile : layout.tiles)
        m_workers.erase(tile.number);
    for (const Tile& tile : layout.tiles) {
        std::shared_ptr<CToviThread> worker = tile.camera >= 0 ? create(tile) : nullptr;
        if (worker) {
            m_workers[tile.number] = worker;
            if (!worker->Start())
                return false;
        }
        m_started = layout.kind;
    }
    return true;
}

void TileSet::Stop()
{
    if (m_started == LayoutKind::None)
        return;
    for (const Tile& tile : m_layout.tiles) {
        if (const std::shared_ptr<CToviThread> worker = Worker(tile.number))
            worker->m_bStop = true;
    }
}

void TileSet::StopAndWait()
{
    Stop();
    m_stopWait();
    m_started = LayoutKind::None;
}

std::shared_ptr<CToviThread> TileSet::Worker(int tile) const
{
    const auto found = m_workers.find(tile);
    return found == m_workers.end() ? nullptr : found->second;
}

const Tile* TileSet::TileAt(QPoint point) const
{
    for (const Tile& tile : m_layout.tiles) {
        if (tile.rect.contains(point))
            return &tile;
    }
    return nullptr;
}

} // namespace tovi
