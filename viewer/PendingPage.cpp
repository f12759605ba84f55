/*
 * Runs a page's workers on a surface kept aside until TakeOver hands both on; a non-null
 * m_pSurface is what marks a page as pending.
 */
#include "viewer/PendingPage.h"

#include <utility>

#include "platform/image/DrawingSurface.h"

namespace tovi {

// m_stopWait is declared first, so it takes its copy before the move empties the parameter.
PendingPage::PendingPage(std::function<void()> stopWait)
    : m_stopWait(stopWait)
    , m_tiles(std::move(stopWait))
{
}

bool PendingPage::Start(
    std::shared_ptr<DrawingSurface> surface, const TileLayout& layout, const TileSet::Create& create)
{
    Cancel();
    m_pSurface = std::move(surface);
    return m_tiles.Start(layout, create);
}

bool PendingPage::IsReady() const
{
    if (!m_pSurface)
        return false;
    for (const Tile& tile : m_tiles.Layout().tiles) {
        // A tile without a worker is skipped, so a page where no thread started is ready at once.
        if (m_tiles.Worker(tile.number) && m_pSurface->PicturesDrawn(tile.rect) == 0)
            return false;
    }
    return true;
}

void PendingPage::Cancel()
{
    if (!m_pSurface)
        return;
    m_tiles.Stop();
    m_tiles.Forget();
    m_pSurface->Detach();
    m_pSurface.reset();
}

void PendingPage::TakeOver(TileSet& tiles, std::shared_ptr<DrawingSurface>& surface)
{
    tiles = std::move(m_tiles);
    // The moved-from set is replaced, so the next Start gets a fresh one with the same stop wait.
    m_tiles = TileSet(m_stopWait);
    surface = std::move(m_pSurface);
}

} // namespace tovi
