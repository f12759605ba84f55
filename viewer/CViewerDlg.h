#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <system_error>

#include <QDialog>
#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include "res/Numbers.h"
#include "viewer/ViewerEnvironment.h"
#include "viewer/ViewerOwner.h"

class QAction;
class QCloseEvent;
class QEvent;
class QComboBox;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class QTimer;

namespace tovi {
class ViewerNotice;
}
class QToolBar;

namespace tovi {

class CameraRecord;
class CToviThread;
struct SaveNotice;
class DrawingSurface;

/// The modal window that lays out the tiles, starts and stops the capture workers and carries
/// the commands of its two bars. Run it modally through the modal-run seam; it opens maximized.
/// Its start-up runs when it is first shown.
class CViewerDlg final : public QDialog {
    Q_OBJECT
public:
    CViewerDlg(const ViewerOwner& owner, QWidget* parent, ViewerEnvironment env = {});
    ~CViewerDlg() override;

    CViewerDlg(const CViewerDlg&) = delete;
    CViewerDlg& operator=(const CViewerDlg&) = delete;

    /// Runs the command with the given number, as a tap on its button does; unknown numbers
    /// do nothing.
    void RunCommand(int command);

    // Read-only views for tests and the gallery.
    bool IsSingleRunning() const { return m_bSingleRunning; }
    bool IsLayoutRunning() const { return m_bLayoutRunning; }
    bool IsZoomBarShown() const { return m_bZoomBarShown; }
    bool IsCameraListShown() const { return m_bCameraListShown; }
    std::shared_ptr<CToviThread> SingleWorker() const { return m_pSingleWorker; }
    std::shared_ptr<CToviThread> TileWorker(int tile) const; // tile 2, 3 or 4
    std::shared_ptr<DrawingSurface> Surface() const { return m_pSurface; }
    QToolBar* CommandBar() const { return m_pCommandBar; }
    QToolBar* ZoomBar() const { return m_pZoomBar; }
    QComboBox* CameraList() const { return m_pCameraList; }
    ViewerNotice* Notice() const { return m_pNotice; }
    /// The part of the window the tiles are laid out in: all of it above the bottom bar.
    QRect DrawingArea() const;

    /// The end of every modal run, however it was ended: stops the workers, waits the stop wait
    /// and lets nothing draw into the window any more. Asked for during a stop wait, it is held
    /// and carried out as soon as the wait is over.
    void done(int result) override;

    /// True while a stop wait runs: input is dropped and the busy cursor shows.
    bool IsWaiting() const { return m_bWaiting; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// The close request: tells the single view's worker to stop, then ends the run as a cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Layout { Single, Tiles };

    void OnInitDialog();
    void BuildCommandBar();
    void BuildZoomBar();
    void BuildCameraList();
    void PlaceChildren();

    void OnContinue();
    void OnPause();
    void OnSnapshot();
    void OnSaveEvery();
    void OnCameraList();
    void OnZoomBar();
    void OnZoomPan(int command);
    void ShowSaveNotice(const SaveNotice& notice);
    void StartSingleView();
    void StartLayout();

    std::shared_ptr<CToviThread> CreateWorker(int tileNumber, const CameraRecord& record);
    void StopSingle();
    void StopTiles();
    /// Raises the stop flags of the layout's workers, waits the stop wait and marks the layout
    /// as not started.
    void StopAndWait(Layout layout);
    /// StopAndWait, then the layout's start, on the cameras the indexes name now.
    void Restart(Layout layout);
    void WaitForStop();
    void CarryOutHeldEnd();
    void OnSurfaceChanged();
    void RepaintChanged();
    void NewSurface();
    void RestartAfterResize();
    void ReportSaveFailure(std::error_code error);
    void Shutdown();
    QAction* Button(int command) const;
    /// The bottom bar as a start of the single view (single) or of the 2+1 layout leaves it.
    void SetStartButtons(bool single);
    /// The window title names the program and the cameras the started layout shows.
    void ShowTitle(bool single);
    void SetPressed(int command, bool pressed);
    void SetEnabled(int command, bool enabled);

    ViewerOwner m_pOwner;
    ViewerEnvironment m_env;
    std::shared_ptr<CToviThread> m_pSingleWorker;
    std::array<std::shared_ptr<CToviThread>, 3> m_pTileWorkers;
    bool m_bSingleRunning = false;
    bool m_bLayoutRunning = false;
    QToolBar* m_pCommandBar = nullptr;
    QToolBar* m_pZoomBar = nullptr;
    QRect m_rcZoomBar;
    QComboBox* m_pCameraList = nullptr;
    bool m_bZoomBarShown = false;
    bool m_bCameraListShown = false;
    ViewerNotice* m_pNotice = nullptr;

    std::shared_ptr<DrawingSurface> m_pSurface;
    QTimer* m_pResizeTimer = nullptr;
    QTimer* m_pRepaintTimer = nullptr; // holds the next repaint until the screen can show it
    QElapsedTimer m_lastRepaint;
    bool m_bInitDone = false;
    bool m_bShutDown = false;
    bool m_bWaiting = false;
    std::optional<int> m_nHeldEnd; // the result of a close or an end asked for during a wait
};

} // namespace tovi
