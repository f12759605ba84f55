// The viewer's group wall: its pages, the tour and the layouts with a big tile.
#include <QCoreApplication>
#include <QTimer>

#include "platform/image/DrawingSurface.h"
#include "platform/ui/MessageBox.h"
#include "viewer/CViewerDlg.h"
#include "viewer/StopWait.h"

namespace tovi {

namespace {

// The longest the old page stays while the new page's tiles wait for their first pictures.
constexpr int kPageChangeMs = 2000;

} // namespace

void CViewerDlg::ShowGroup(const QString& name, std::vector<std::int32_t> cameras)
{
    m_wall.SetGroups({WallGroup{name, std::move(cameras)}});
}

void CViewerDlg::ShowWall(std::vector<WallGroup> groups, std::optional<WallShape> shape, int tourSeconds)
{
    m_wall.SetGroups(std::move(groups));
    if (shape)
        m_wall.SetShape(*shape);
    m_nTourSeconds = tourSeconds;
}

void CViewerDlg::BuildWallTimers()
{
    m_pPageTimer = new QTimer(this);
    m_pPageTimer->setSingleShot(true);
    m_pPageTimer->setInterval(kPageChangeMs);
    connect(m_pPageTimer, &QTimer::timeout, this, [this] { TakeOverPage(true); });
    m_pTourTimer = new QTimer(this);
    m_pTourTimer->setSingleShot(true);
    connect(m_pTourTimer, &QTimer::timeout, this, &CViewerDlg::OnTourTimer);
}

void CViewerDlg::StartAskedTour()
{
    if (m_nTourSeconds <= 0 || !IsGridRunning())
        return;
    m_wall.StartTour(m_nTourSeconds);
    m_bars.SetPressed(kCmdTour, true);
    ScheduleTour();
}

void CViewerDlg::OnNextPage()
{
    if (IsGridRunning() && m_wall.NextPage())
        ChangeWallPage();
}

void CViewerDlg::OnPreviousPage()
{
    if (IsGridRunning() && m_wall.PreviousPage())
        ChangeWallPage();
}

void CViewerDlg::OnWallLayout()
{
    if (m_wall.IsEmpty())
        return;
    m_wall.NextShape();
    if (IsGridRunning())
        ChangeWallPage();
    else
        StartGrid();
}

void CViewerDlg::OnTour()
{
    if (m_wall.IsTouring()) {
        StopTour();
        return;
    }
    if (m_wall.IsEmpty())
        return;
    if (!IsGridRunning())
        StartGrid();
    m_wall.StartTour();
    m_bars.SetPressed(kCmdTour, true);
    ScheduleTour();
}

void CViewerDlg::StopTour()
{
    if (!m_wall.IsTouring())
        return;
    m_wall.StopTour();
    m_pTourTimer->stop();
    m_bars.SetPressed(kCmdTour, false);
}

void CViewerDlg::ScheduleTour()
{
    if (const auto left = m_wall.TimeToNextStop())
        m_pTourTimer->start(static_cast<int>(left->count()));
}

void CViewerDlg::OnTourTimer()
{
    // The tour waits for the stop wait of another command, and never moves inside one.
    if (m_pStopWait->IsWaiting() || m_bShutDown || !IsGridRunning()) {
        ScheduleTour();
        return;
    }
    if (m_wall.TakeDueStop())
        ChangeWallPage();
    ScheduleTour();
}

void CViewerDlg::ChangeWallPage()
{
    if (m_bShutDown || !m_surface.Get())
        return;
    m_pending.Cancel();
    // The old page's cameras are asked for nothing more from now on; their last pictures stay
    // on the screen until the new page has its first ones.
    m_tiles.Stop();
    std::shared_ptr<DrawingSurface> surface
        = m_surface.MakeBehind(DrawingArea().size(), [this] { TakeOverPage(false); });
    const TileLayout layout = m_wall.Layout(surface->Size());
    const bool started = m_pending.Start(
        surface, layout, [this, surface](const Tile& tile) { return CreateWorker(tile, surface); });
    m_pPageTimer->start();
    TakeOverPage(!started);
    // As any start says it: the tiles that did start show, the rest stay black.
    if (!started)
        ShowMessageBox(this, QCoreApplication::translate("CViewerDlg", "Ошибка создания потока!"), MB_OK);
}

void CViewerDlg::TakeOverPage(bool force)
{
    if (!m_pending.IsPending() || (!force && !m_pending.IsReady()))
        return;
    m_pPageTimer->stop();
    std::shared_ptr<DrawingSurface> surface;
    m_pending.TakeOver(m_tiles, surface);
    m_surface.Adopt(std::move(surface));
    setWindowTitle(LayoutTitle(
        m_tiles.Layout(), m_pOwner.m_cameras, m_wall.GroupName(), m_wall.Page(), m_wall.PageCount()));
}

} // namespace tovi
