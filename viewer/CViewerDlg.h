#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

#include "viewer/ViewerEnvironment.h"
#include "viewer/ViewerOwner.h"

class QComboBox;
class QPaintEvent;
class QResizeEvent;
class QCloseEvent;
class QTimer;
class QToolBar;

namespace tovi {

class CToviThread;
class DrawingSurface;

/// The modal window that lays out the tiles, starts and stops the capture workers and carries
/// the commands of its two bars. Run it modally through the modal-run seam; it opens maximized.
class CViewerDlg final : public QDialog {
    Q_OBJECT
public:
    CViewerDlg(const ViewerOwner& owner, QWidget* parent, ViewerEnvironment env = {});
    ~CViewerDlg() override;

    CViewerDlg(const CViewerDlg&) = delete;
    CViewerDlg& operator=(const CViewerDlg&) = delete;

    // The commands of the bars, by their command numbers.
    void OnContinue();     // 32814
    void OnPause();        // 32830
    void OnSingleView();   // 32877
    void OnLayout21();     // 32876
    void OnSnapshot();     // 32803
    void OnSaveEvery();    // 32873
    void OnCameraList();   // 32891
    void OnZoomBar();      // 32887
    void OnZoomIn();       // 32881
    void OnZoomOut();      // 32882
    void OnPanLeft();      // 32883
    void OnPanUp();        // 32884
    void OnPanRight();     // 32885
    void OnPanDown();      // 32886

    /// Runs the command with the given number; unknown numbers do nothing.
    void RunCommand(int command);

    // Read-only views for the tree window and tests.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void OnInitDialog();
    void BuildCommandBar();
    void BuildZoomBar();
    void BuildCameraList();
    void PlaceChildren();
    void StartSingleView();
    void StartLayout();
    void StopSingle();
    void StopTiles();
    void WaitForStop();
    void RestartAfterResize();
    void EnsureSurface();
    void ShowChild(QWidget* child, bool shown);
    void SetPressed(int command, bool pressed);
    void SetEnabled(int command, bool enabled);
    void Shutdown();
    QRect DrawingArea() const;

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

    std::shared_ptr<DrawingSurface> m_pSurface;
    QTimer* m_pResizeTimer = nullptr;
    bool m_bShutDown = false;
    bool m_bWaiting = false;
};

} // namespace tovi
