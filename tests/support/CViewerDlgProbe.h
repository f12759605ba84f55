#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>

#include "viewer/CViewerDlg.h"
#include "viewer/StopWait.h"

class QComboBox;
class QToolBar;

namespace tovi {

/// Read-only views into a viewer for tests, the gallery and the benchmarks, which look at what
/// no caller of the viewer needs.
class CViewerDlgProbe {
public:
    static bool IsSingleRunning(const CViewerDlg& v) { return v.IsSingleRunning(); }
    static bool IsTwoPlusOneRunning(const CViewerDlg& v) { return v.IsTwoPlusOneRunning(); }
    static bool IsGridRunning(const CViewerDlg& v) { return v.IsGridRunning(); }
    /// The cameras of the group the viewer was opened on (none: not on a group).
    static const std::vector<std::int32_t>& GroupCameras(const CViewerDlg& v)
    {
        return v.m_wall.GroupCameras();
    }
    static const ViewerWall& Wall(const CViewerDlg& v) { return v.m_wall; }
    static bool IsPagePending(const CViewerDlg& v) { return v.m_pending.IsPending(); }
    static bool IsZoomBarShown(const CViewerDlg& v) { return v.m_bZoomBarShown; }
    static bool IsCameraListShown(const CViewerDlg& v) { return v.m_bCameraListShown; }
    static std::shared_ptr<CToviThread> SingleWorker(const CViewerDlg& v) { return v.SingleWorker(); }
    static std::shared_ptr<CToviThread> TileWorker(const CViewerDlg& v, int tile)
    {
        return v.m_tiles.Worker(tile);
    }
    static const TileSet& Tiles(const CViewerDlg& v) { return v.m_tiles; }
    static std::shared_ptr<DrawingSurface> Surface(const CViewerDlg& v) { return v.m_surface.Get(); }
    static QToolBar* CommandBar(const CViewerDlg& v) { return v.m_bars.Bar(CommandBar::Bottom); }
    static QToolBar* ZoomBar(const CViewerDlg& v) { return v.m_bars.Bar(CommandBar::Zoom); }
    /// The full-screen button's own bar, at the right end of the bottom bar.
    static QToolBar* ScreenBar(const CViewerDlg& v) { return v.m_bars.Bar(CommandBar::Screen); }
    static QComboBox* CameraList(const CViewerDlg& v) { return v.m_pCameraList; }
    static ViewerNotice* Notice(const CViewerDlg& v) { return v.m_pNotice; }
    /// The part of the window the tiles are laid out in: all of it above the bottom bar.
    static QRect DrawingArea(const CViewerDlg& v) { return v.DrawingArea(); }
    /// True while a stop wait runs: input is dropped and the busy cursor shows.
    static bool IsWaiting(const CViewerDlg& v) { return v.m_pStopWait->IsWaiting(); }
};

} // namespace tovi
