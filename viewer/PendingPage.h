#pragma once

#include <functional>
#include <memory>

#include "viewer/TileSet.h"

namespace tovi {

class DrawingSurface;

/// The wall's next page, started behind the page showing on a surface of its own: the viewer
/// shows it once every tile that shows a camera has drawn its first picture (or the wait is
/// over), so a page change never shows an empty tile. GUI thread.
class PendingPage final {
public:
    /// stopWait: the viewer's stop wait, for the tiles once they are taken over.
    explicit PendingPage(std::function<void()> stopWait);

    /// Starts the layout's workers drawing on surface; false when a thread could not be created
    /// (the page is pending all the same: what did start is shown).
    bool Start(
        std::shared_ptr<DrawingSurface> surface, const TileLayout& layout, const TileSet::Create& create);
    bool IsPending() const { return m_pSurface != nullptr; }
    const std::shared_ptr<DrawingSurface>& Surface() const { return m_pSurface; }
    /// Every tile that shows a camera has drawn a picture.
    bool IsReady() const;
    /// Nothing pending: its workers stopped (no wait), its surface detached.
    void Cancel();
    /// Hands the started tiles and their surface over; nothing is pending after.
    void TakeOver(TileSet& tiles, std::shared_ptr<DrawingSurface>& surface);

private:
    std::function<void()> m_stopWait;
    TileSet m_tiles;
    std::shared_ptr<DrawingSurface> m_pSurface;
};

} // namespace tovi
