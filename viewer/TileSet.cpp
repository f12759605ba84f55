/*
 * Keeps one worker per tile number together with the layout last started, and moves both through
 * start, stop, restart and resize. Stopping only raises a flag on a worker; the time to react
 * comes from the wait callback given to the constructor. Stopped workers stay in the map, so
 * lookups still find them until their number is started again.
 */
#include "viewer/TileSet.h"

#include <algorithm>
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
        // Set only after a tile got through, so a failure on a later tile leaves the layout
        // started and Stop still reaches the workers already running.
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

void TileSet::StopTile(int tile)
{
    if (const std::shared_ptr<CToviThread> worker = Worker(tile))
        worker->m_bStop = true;
}

bool TileSet::RestartTile(int tile, const Create& create)
{
    const auto found = std::ranges::find(m_layout.tiles, tile, &Tile::number);
    if (m_started == LayoutKind::None || found == m_layout.tiles.end())
        return true;
    const Tile target = *found; // the wait runs the event loop
    StopTile(tile);
    m_stopWait();
    // Erased before create runs, so a tile that gets no new worker has no entry left.
    m_workers.erase(tile);
    std::shared_ptr<CToviThread> worker = target.camera >= 0 ? create(target) : nullptr;
    if (!worker)
        return true;
    m_workers[tile] = worker;
    return worker->Start();
}

void TileSet::MoveTiles(const TileLayout& layout)
{
    const auto number = [](const Tile& tile) { return tile.number; };
    // Only the kind and the tile numbers in order are compared; the cameras are not.
    if (layout.kind != m_layout.kind || !std::ranges::equal(layout.tiles, m_layout.tiles, {}, number, number))
        return;
    m_layout = layout;
    for (const Tile& tile : m_layout.tiles) {
        if (const std::shared_ptr<CToviThread> worker = Worker(tile.number))
            worker->SetTileRect(tile.rect);
    }
}

std::shared_ptr<CToviThread> TileSet::Worker(int tile) const
{
    const auto found = m_workers.find(tile);
    return found == m_workers.end() ? nullptr : found->second;
}

// The pointer leads into m_layout, so it must not be kept across a Start or MoveTiles.
const Tile* TileSet::TileAt(QPoint point) const
{
    for (const Tile& tile : m_layout.tiles) {
        if (tile.rect.contains(point))
            return &tile;
    }
    return nullptr;
}

} // namespace tovi
