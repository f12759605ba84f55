#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QPoint>

#include "viewer/ViewerLayout.h"

namespace tovi {

class CToviThread;

/// The workers of the started layout: one per tile, started in the layout's order, stopped
/// together through their stop flags and given the one stop wait. A stopped worker is kept
/// (the last one of each tile number) until a later start replaces it.
class TileSet final {
public:
    /// A new, not yet started worker for a tile that shows a camera.
    using Create = std::function<std::shared_ptr<CToviThread>(const Tile&)>;

    /// stopWait: the wait given to workers after their stop flags are raised.
    explicit TileSet(std::function<void()> stopWait);

    /// Lays out and starts the layout's tiles in order; a tile without a camera stays black.
    /// The first thread that cannot be created ends the start (false); the layout counts as
    /// started when a tile before it was served.
    bool Start(const TileLayout& layout, const Create& create);
    /// Raises the stop flags of the started layout's workers; the layout stays started.
    void Stop();
    /// Stop, the stop wait, and the layout no longer started.
    void StopAndWait();
    /// One tile of the started layout: its stop flag raised; the layout stays started.
    void StopTile(int tile);
    /// One tile of the started layout stopped, given the stop wait and started again with a new
    /// worker; false when its thread cannot be created.
    bool RestartTile(int tile, const Create& create);
    /// The started tiles at the places of layout (the same tiles laid out on a new size): each
    /// worker, running or stopped, takes its new rectangle and goes on. A layout of other tiles
    /// is not taken.
    void MoveTiles(const TileLayout& layout);
    /// The layout no longer started, without a wait (the window is going).
    void Forget() { m_started = LayoutKind::None; }

    LayoutKind Started() const { return m_started; }
    bool IsStarted(LayoutKind kind) const { return m_started == kind; }
    /// The layout of the last start, also while it is stopped.
    const TileLayout& Layout() const { return m_layout; }
    /// The worker created last for a tile number, or none.
    std::shared_ptr<CToviThread> Worker(int tile) const;
    /// The tile of the last start that holds the point, or none.
    const Tile* TileAt(QPoint point) const;

private:
    std::function<void()> m_stopWait;
    TileLayout m_layout;
    LayoutKind m_started = LayoutKind::None;
    std::map<int, std::shared_ptr<CToviThread>> m_workers;
};

} // namespace tovi
