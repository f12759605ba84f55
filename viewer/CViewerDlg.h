#pragma once

#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include <QDialog>
#include <QRect>
#include <QString>

#include "res/Numbers.h"
#include "viewer/PendingPage.h"
#include "viewer/TileSet.h"
#include "viewer/ViewerBars.h"
#include "viewer/ViewerCommands.h"
#include "viewer/ViewerEnvironment.h"
#include "viewer/ViewerGestures.h"
#include "viewer/ViewerOwner.h"
#include "viewer/ViewerPlace.h"
#include "viewer/ViewerSurface.h"
#include "viewer/ViewerWall.h"

class QAction;
class QCloseEvent;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QComboBox;
class QPaintEvent;
class QResizeEvent;
class QScreen;
class QShowEvent;
class QTimer;

class QToolBar;

namespace tovi {

class CameraRecord;
class CToviThread;
struct SaveNotice;
class DrawingSurface;
class ExtensionSettings;
class StopWait;
class ViewerNotice;

/// The modal window that lays out the tiles, starts and stops the capture workers and carries out
/// the commands of its table (viewer/ViewerCommands). Run it modally through the modal-run seam;
/// it opens maximized. Its start-up runs when it is first shown. GUI thread only.
class CViewerDlg final : public QDialog {
    Q_OBJECT
public:
    CViewerDlg(const ViewerOwner& owner, QWidget* parent, ViewerEnvironment env = {});
    ~CViewerDlg() override;

    CViewerDlg(const CViewerDlg&) = delete;
    CViewerDlg& operator=(const CViewerDlg&) = delete;

    /// Before the run: the viewer opens on a group's grid, of the first kGridMaxTiles of these
    /// cameras (record indexes in tree order), and gets a grid button.
    void ShowGroup(const QString& name, std::vector<std::int32_t> cameras);
    /// Before the run: the viewer opens on the first group's wall, in pages of the wall's size;
    /// shape: that shape for the group from now on (none: the one remembered); tourSeconds: the
    /// tour runs from the start with that dwell, on through the groups (0: no tour).
    void ShowWall(std::vector<WallGroup> groups, std::optional<WallShape> shape, int tourSeconds);
    /// Before the run: the viewer opens on this screen (none: where it would anyway), full
    /// screen or as it would anyway.
    void StartOn(QScreen* screen, bool fullScreen);

    /// Runs the command with the given number, as a tap on its button does; unknown numbers
    /// do nothing.
    void RunCommand(int command);

    /// The end of every modal run, however it was ended: stops the workers, waits the stop wait
    /// and lets nothing draw into the window any more. Asked for during a stop wait, it is held
    /// and carried out as soon as the wait is over.
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// The close request: tells the single view's worker to stop, then ends the run as a cancel.
    void closeEvent(QCloseEvent* event) override;
    /// A plain key runs the command of its row in the command table.
    void keyPressEvent(QKeyEvent* event) override;
    /// On a grid's tile: that camera alone; on the camera shown alone: the grid again.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class CViewerDlgProbe; // the read-only views of tests, the gallery and the benchmarks
    friend std::span<const ViewerCommand> ViewerCommandTable(); // names the handlers

    bool IsSingleRunning() const { return m_tiles.IsStarted(LayoutKind::Single); }
    bool IsTwoPlusOneRunning() const { return m_tiles.IsStarted(LayoutKind::TwoPlusOne); }
    bool IsGridRunning() const { return m_tiles.IsStarted(LayoutKind::Grid); }
    std::shared_ptr<CToviThread> SingleWorker() const { return m_tiles.Worker(kTileSingle); }
    /// The part of the window the tiles are laid out in: all of it above the bottom bar.
    QRect DrawingArea() const;

    void OnInitDialog();
    void BuildCameraList();
    void PlaceChildren();

    // The commands' handlers, named by the command table.
    void OnContinue();
    void OnPause();
    void OnSnapshot();
    void OnSaveEvery();
    void OnCameraList();
    void OnZoomBar();
    template <int command>
    void ZoomPanStep()
    {
        OnZoomPan(command);
    }
    void StartSingleView();
    void StartTwoPlusOne();
    void StartGrid();
    void OnFullScreen();
    void OnNextPage();
    void OnPreviousPage();
    void OnTour();
    void OnWallLayout();
    /// Escape: out of full screen first, then from a camera shown alone back to the grid, then
    /// out of the viewer.
    void OnLeave();

    void OnZoomPan(int command);
    void ShowSaveNotice(const SaveNotice& notice);
    /// The tile a command acts on: in a grid the one under the mouse (or the last the mouse
    /// was over), else the single view's.
    const Tile* TargetTile() const;
    std::shared_ptr<CToviThread> TargetWorker() const;
    std::int32_t TargetCamera() const;
    /// Pause and continue of one grid tile.
    void PauseTile(const Tile& tile);
    void ContinueTile(const Tile& tile);
    /// Stops another started layout with the stop wait; false when this kind is started already.
    bool LeaveOtherLayout(LayoutKind kind);
    /// A new surface, the layout computed on it, and its workers started.
    void StartTiles(LayoutKind kind);
    TileLayout ComputeLayout(LayoutKind kind, QSize area) const;

    std::shared_ptr<CToviThread> CreateWorker(
        const Tile& tile, const std::shared_ptr<DrawingSurface>& surface);
    /// The wall's page as the wall now says, started behind the one showing; the old page's
    /// workers stop at once, its pictures stay until the new page's first ones are drawn.
    void ChangeWallPage();
    /// The pending page takes over when it is ready, or when forced (its wait is over).
    void TakeOverPage(bool force);
    void BuildWallTimers();
    /// The tour asked for before the run (ShowWall), once the wall runs.
    void StartAskedTour();
    void ScheduleTour();
    void OnTourTimer();
    /// Input that acts on a tile ends the tour.
    void StopTour();
    void StopSingle();
    /// The stop wait for the started layout, then its start again on the cameras the indexes
    /// name now.
    void Restart(LayoutKind kind);
    void StartKind(LayoutKind kind);
    void WaitForStop();
    void CarryOutHeldEnd();
    /// The rectangles repaints go by: the whole surface in the single view, else each tile.
    std::vector<QRect> RepaintTiles() const;
    /// A new size, screen or pixel ratio: the surface is resized in place and the started tiles
    /// move to their new rectangles; nothing restarts.
    void FollowGeometry();
    void ReportSaveFailure(std::error_code error);
    void Shutdown();

    ViewerOwner m_pOwner;
    ViewerEnvironment m_env;
    TileSet m_tiles; // the workers of the started layout; the single view's is tile 1
    ViewerPlace m_place;
    ViewerGestures m_gestures;
    ViewerSurface m_surface;
    StopWait* m_pStopWait = nullptr;
    ViewerBars m_bars;
    QComboBox* m_pCameraList = nullptr;
    bool m_bZoomBarShown = false;
    bool m_bCameraListShown = false;
    ViewerNotice* m_pNotice = nullptr;

    QTimer* m_pGeometryTimer = nullptr;
    bool m_bInitDone = false;
    bool m_bShutDown = false;
    std::optional<int> m_nHeldEnd; // the result of a close or an end asked for during a wait

    ViewerWall m_wall;
    PendingPage m_pending;
    QTimer* m_pPageTimer = nullptr; // the longest a pending page waits for its pictures
    QTimer* m_pTourTimer = nullptr;
    int m_nTourSeconds = 0; // a tour asked for before the run
    int m_nHotTile = 0;     // the grid tile the mouse was last over
};

} // namespace tovi
