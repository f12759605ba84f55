/*
 * Runs one viewer window: it lays cameras out as tiles, starts a capture worker for each on a
 * shared drawing surface, and turns buttons, keys and mouse input into commands for those workers.
 * The first show builds the child controls and then starts the wall or the single view. Stopping
 * workers may involve a wait during which events still arrive, so input handlers check for that
 * wait, and a close asked for meanwhile is held in m_nHeldEnd until it is over. done() and the
 * destructor both lead to Shutdown, which does its work once.
 */
#include "viewer/CViewerDlg.h"

#include <algorithm>
#include <vector>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include "capture/CToviThread.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "viewer/StopWait.h"
#include "viewer/ViewerLayout.h"
#include "viewer/ViewerNotice.h"
#include "viewer/ZoomPan.h"

namespace tovi {

namespace {

// A new geometry that comes during a stop wait is looked at again this often until the wait is over.
constexpr int kGeometryRetryMs = 50;

// The number is taken from Qt once per process, so the event posted in WaitForStop and the test in
// event() see the same type.
QEvent::Type HeldEndEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QString ThreadCreationFailedText()
{
    return QCoreApplication::translate("CViewerDlg", "Ошибка создания потока!");
}

QString RecordName(const CameraRecord& record)
{
    return ToQString(record.Name());
}

} // namespace

// The callbacks handed to the members here use other members, as WaitForStop uses m_pStopWait, so
// none of them may be called before the whole initialiser list has run. No worker starts here;
// that waits for the first show.
CViewerDlg::CViewerDlg(const ViewerOwner& owner, QWidget* parent, ViewerEnvironment env)
    : QDialog(parent)
    , m_pOwner(owner)
    , m_env(std::move(env))
    , m_tiles([this] { WaitForStop(); })
    , m_place(*this, m_env.place)
    , m_gestures([this](int command) { OnZoomPan(command); })
    , m_surface(*this, [this] { return RepaintTiles(); })
    , m_pStopWait(new StopWait(*this))
    , m_bars(*this)
    , m_wall(m_env.place)
    , m_pending([this] { WaitForStop(); })
{
    m_place.Open(parent);
    // Qt no longer clears the background before paintEvent, so the painting there has to cover the
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One look at the geometry for a burst of resizes in the same pass of the event loop.
    m_pGeometryTimer = new QTimer(this);
    m_pGeometryTimer->setSingleShot(true);
    connect(m_pGeometryTimer, &QTimer::timeout, this, &CViewerDlg::FollowGeometry);
    BuildWallTimers();
    // Moves are then reported without a button held, which lets mouseMoveEvent make the tile under
    // the pointer the target of the next command.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CViewerDlg::~CViewerDlg()
{
    // Covers a viewer destroyed without done(); after an ordinary end m_bShutDown is set and this
    // returns at once.
    Shutdown();
}

QRect CViewerDlg::DrawingArea() const
{
    // With bars 30 high, a window of 640 x 480 leaves 640 x 450 for pictures; a window lower than
    // its bars gives height 0, not a negative one.
    return QRect(0, 0, width(), std::max(0, height() - m_bars.Height()));
}

void CViewerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again whenever a hidden window reappears, so the flag keeps the children
    // and the first view from being made twice.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

void CViewerDlg::OnInitDialog()
{
    // The bars, the notice and the camera list must all exist before a view starts, because the
    // start functions press buttons, hide the list and clear the notice. The tour comes last, when
    // there is a running view for it to work on.
    m_bars.Build(!m_wall.IsEmpty(), [this](int command) { RunCommand(command); });
    m_pNotice = new ViewerNotice(this);
    m_bZoomBarShown = false;
    m_bCameraListShown = false;
    BuildCameraList();
    PlaceChildren();
    // Another screen may have another refresh rate or pixel ratio.
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] {
            m_surface.FollowScreen();
            m_pGeometryTimer->start(0);
        });
    setFocus();
    if (!m_wall.IsEmpty())
        StartGrid();
    else
        StartSingleView();
    StartAskedTour();
}

void CViewerDlg::BuildCameraList()
{
    m_pCameraList = new QComboBox(this);
    m_pCameraList->setObjectName(QString::number(kCtlCameraList));
    m_pCameraList->setEditable(false);
    m_pCameraList->hide();
    m_pCameraList->addItems(CameraListNames(m_pOwner.m_cameras));
    if (m_pCameraList->count() > 0)
        m_pCameraList->setCurrentIndex(CameraListSelection(m_pOwner.m_cameras, m_pOwner.m_nCurrentCamera));
}

void CViewerDlg::PlaceChildren()
{
    // A resize can arrive before the first show has made the children; there is nothing to place
    // then.
    if (!m_pCameraList)
        return;
    const QRect area = DrawingArea();
    m_bars.Place(area, size());
    // At the bottom of the drawing area, over the tiles, one row below the zoom bar.
    const int h = m_bars.RowHeight();
    // Three pixels stay free on each side: an area 640 wide gives a list 634 wide, and an area
    // narrower than 6 gives width 0.
    m_pCameraList->setGeometry(area.left() + 3, area.height() - h, std::max(0, area.width() - 6), h);
    m_pNotice->Place(area);
}

void CViewerDlg::RunCommand(int command)
{
    // Nothing may run into a half-finished start or stop.
    if (m_pStopWait->IsWaiting() || m_bShutDown)
        return;
    // Any other command means the user has taken over, so it ends the tour. Full screen leaves the
    // tour running, and kCmdTour is left to its own handler.
    if (command != kCmdTour && command != kCmdFullScreen)
        StopTour();
    // A number that is not in the command table, or whose row has no handler, does nothing more.
    if (const ViewerCommand* row = FindViewerCommand(command); row && row->handler)
        (this->*row->handler)();
}

// Handed to m_tiles and m_pending as their way to wait, and called directly by Shutdown. A held
// end is only posted, not carried out here, because the caller still has to finish the command
// that needed the wait.
void CViewerDlg::WaitForStop()
{
    m_pStopWait->Run(m_env.stopWaitMs, m_env.stopWaitStarted);
    // A close or an end asked for meanwhile goes first, ahead of anything queued since.
    if (m_nHeldEnd)
        QCoreApplication::postEvent(this, new QEvent(HeldEndEvent()), Qt::HighEventPriority);
}

bool CViewerDlg::event(QEvent* event)
{
    if (event->type() == HeldEndEvent()) {
        CarryOutHeldEnd();
        return true;
    }
    return QDialog::event(event);
}

void CViewerDlg::CarryOutHeldEnd()
{
    // The event can be delivered during a further wait. The held result then stays, and
    // WaitForStop posts a new event when that wait ends; an extra event finds nothing held and
    // does nothing.
    if (!m_nHeldEnd || m_pStopWait->IsWaiting())
        return;
    const int result = *m_nHeldEnd;
    // Cleared before done(), whose Shutdown waits once more and would otherwise post the same end
    // again.
    m_nHeldEnd.reset();
    if (m_bShutDown)
        return; // the run has ended meanwhile
    // As the close request does: the single view's worker first, then the end of the run.
    StopSingle();
    done(result);
}

// Only raises the worker's stop flag and returns; the waiting is left to Shutdown.
void CViewerDlg::StopSingle()
{
    if (const std::shared_ptr<CToviThread> worker = SingleWorker())
        worker->m_bStop = true;
}

void CViewerDlg::Restart(LayoutKind kind)
{
    // Without this stop a start of the same kind would do nothing, since LeaveOtherLayout answers
    // false for a layout that is already started.
    m_tiles.StopAndWait();
    StartKind(kind);
}

void CViewerDlg::StartKind(LayoutKind kind)
{
    if (kind == LayoutKind::Single)
        StartSingleView();
    else if (kind == LayoutKind::TwoPlusOne)
        StartTwoPlusOne();
    else if (kind == LayoutKind::Grid)
        StartGrid();
}

std::vector<QRect> CViewerDlg::RepaintTiles() const
{
    // With nothing started, or a single view, one rectangle covers the whole surface; other
    // layouts give one rectangle per tile. The surface must exist by the time this is called.
    if (m_tiles.Started() == LayoutKind::None || m_tiles.Started() == LayoutKind::Single)
        return {QRect(QPoint(0, 0), m_surface.Get()->Size())};
    std::vector<QRect> tiles;
    for (const Tile& tile : m_tiles.Layout().tiles)
        tiles.push_back(tile.rect);
    return tiles;
}

std::shared_ptr<CToviThread> CViewerDlg::CreateWorker(
    const Tile& tile, const std::shared_ptr<DrawingSurface>& surface)
{
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, tile.camera);
    if (!record)
        return nullptr; // nothing to show: the tile stays black, the others go on
    // A copy for this tile, so a creation failure asked for one tile number does not carry over to
    // the others.
    CaptureEnvironment env = m_env.capture;
    if (m_env.failThreadCreation && m_env.failThreadCreation(tile.number))
        env.failThreadCreation = true;
    auto worker = CToviThread::Create(this, surface, CameraUrl(*record), ToQString(record->User()),
        ToQString(record->Password()), tile.number, tile.rect, env);
    // Saves happen on the worker's thread; the notice is shown on this one, if the viewer is still there.
    worker->SetSaveCallback([viewer = QPointer<CViewerDlg>(this)](const SaveNotice& notice) {
        // Queued on the application object rather than the viewer, because the viewer may be gone
        // by the time the call runs. The pointer is tested inside the queued call, on the thread
        // that shows the notice.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [viewer, notice] {
                if (viewer)
                    viewer->ShowSaveNotice(notice);
            },
            Qt::QueuedConnection);
    });
    worker->SetPictureTurn(m_wall.TurnOf(*record));
    return worker;
}

// True tells the caller to go on and start its layout. From a grid to the single view, the grid is
// stopped and waited for first; asking for the single view while it is started gives false and
// touches nothing.
bool CViewerDlg::LeaveOtherLayout(LayoutKind kind)
{
    if (m_tiles.Started() != LayoutKind::None && !m_tiles.IsStarted(kind))
        m_tiles.StopAndWait();
    return !m_tiles.IsStarted(kind);
}

TileLayout CViewerDlg::ComputeLayout(LayoutKind kind, QSize area) const
{
    switch (kind) {
    case LayoutKind::TwoPlusOne:
        return TwoPlusOneLayout(area, m_pOwner.m_nLayoutCameras);
    case LayoutKind::Grid:
        return m_wall.Layout(area);
    default:
        return SingleLayout(area, m_pOwner.m_nCurrentCamera);
    }
}

void CViewerDlg::StartTiles(LayoutKind kind)
{
    m_pending.Cancel();
    // The surface comes first: the layout is computed from its size, and each worker is created
    // with it.
    m_surface.Renew(DrawingArea().size());
    const TileLayout layout = ComputeLayout(kind, m_surface.Get()->Size());
    setWindowTitle(
        LayoutTitle(layout, m_pOwner.m_cameras, m_wall.GroupName(), m_wall.Page(), m_wall.PageCount()));
    m_pNotice->Clear();
    if (!m_tiles.Start(layout, [this](const Tile& tile) { return CreateWorker(tile, m_surface.Get()); }))
        ShowMessageBox(this, ThreadCreationFailedText(), MB_OK);
}

void CViewerDlg::StartSingleView()
{
    // A started single view is left alone. Showing another camera in it takes a Restart, as
    // OnContinue does.
    if (!LeaveOtherLayout(LayoutKind::Single))
        return;
    m_bars.ShowStart(LayoutKind::Single);
    // The new worker does not save, so the button must not claim a saving that ended.
    m_bars.SetPressed(kCmdSaveEvery, false);
    StartTiles(LayoutKind::Single);
}

void CViewerDlg::StartTwoPlusOne()
{
    if (!LeaveOtherLayout(LayoutKind::TwoPlusOne))
        return;
    m_bars.ShowStart(LayoutKind::TwoPlusOne);
    // OnZoomBar toggles, so setting the flag to true first makes the call hide the bar and release
    // its button whatever the state was. The camera list is hidden in the same way.
    m_bZoomBarShown = true;
    OnZoomBar();
    m_bCameraListShown = true;
    OnCameraList();
    StartTiles(LayoutKind::TwoPlusOne);
}

void CViewerDlg::StartGrid()
{
    // The wall is tested first, so a viewer without one keeps its current layout instead of having
    // it stopped for nothing.
    if (m_wall.IsEmpty() || !LeaveOtherLayout(LayoutKind::Grid))
        return;
    m_bars.ShowStart(LayoutKind::Grid);
    m_bars.SetPressed(kCmdSaveEvery, false);
    // The list switches the single view only.
    m_bCameraListShown = true;
    OnCameraList();
    StartTiles(LayoutKind::Grid);
}

// The tile a command acts on, or nullptr outside a grid. A hot tile number that the current page
// lacks, such as 7 on a page of tiles 1 to 4, falls back to the first tile. The pointer refers to
// the running layout, so use it before that layout is replaced.
const Tile* CViewerDlg::TargetTile() const
{
    if (!IsGridRunning())
        return nullptr;
    const std::vector<Tile>& tiles = m_tiles.Layout().tiles;
    const auto hot = std::ranges::find(tiles, m_nHotTile, &Tile::number);
    if (hot != tiles.end())
        return &*hot;
    return tiles.empty() ? nullptr : &tiles.front();
}

std::shared_ptr<CToviThread> CViewerDlg::TargetWorker() const
{
    if (!IsGridRunning())
        return SingleWorker();
    const Tile* tile = TargetTile();
    return tile ? m_tiles.Worker(tile->number) : nullptr;
}

std::int32_t CViewerDlg::TargetCamera() const
{
    if (!IsGridRunning())
        return m_pOwner.m_nCurrentCamera;
    const Tile* tile = TargetTile();
    return tile ? tile->camera : -1;
}

void CViewerDlg::PauseTile(const Tile& tile)
{
    m_tiles.StopTile(tile.number);
    m_bars.SetPressed(kCmdContinue, false);
    m_bars.SetPressed(kCmdPause, true);
}

void CViewerDlg::ContinueTile(const Tile& tile)
{
    // A new worker takes over this tile on the surface already in use, while the other tiles run
    // on.
    if (!m_tiles.RestartTile(tile.number, [this](const Tile& t) { return CreateWorker(t, m_surface.Get()); }))
        ShowMessageBox(this, ThreadCreationFailedText(), MB_OK);
    m_bars.SetPressed(kCmdContinue, true);
    m_bars.SetPressed(kCmdPause, false);
}

void CViewerDlg::OnContinue()
{
    // On a wall only the target tile continues; in the other views the whole layout is restarted.
    if (const Tile* tile = TargetTile()) {
        ContinueTile(*tile);
        return;
    }
    // The list's choice becomes the owner's current camera only while the list is shown, and
    // before the restart, whose layout reads it. An index of -1 means no row is chosen.
    if (IsSingleRunning() && m_bCameraListShown && m_pCameraList->currentIndex() >= 0) {
        if (auto index = CameraListRecord(m_pOwner.m_cameras, m_pCameraList->currentIndex()))
            m_pOwner.m_nCurrentCamera = *index;
    }
    if (m_tiles.Started() != LayoutKind::None)
        Restart(m_tiles.Started());
}

void CViewerDlg::OnPause()
{
    if (const Tile* tile = TargetTile()) {
        PauseTile(*tile);
        return;
    }
    // Stops without waiting. The layout kind has to outlast this, because OnContinue restarts
    // whatever m_tiles.Started() returns.
    m_tiles.Stop();
    m_bars.SetPressed(kCmdContinue, false);
    m_bars.SetPressed(kCmdPause, true);
}

void CViewerDlg::OnSnapshot()
{
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, TargetCamera());
    if (const std::shared_ptr<CToviThread> worker = TargetWorker(); worker && !worker->m_bStop) {
        if (!record)
            return;
        // Name and folder are set before the flag, since the worker's thread may act on the flag
        // as soon as it is raised; OnSaveEvery keeps the same order. The outcome comes back
        // through ShowSaveNotice.
        worker->SetCapture(RecordName(*record), m_pOwner.m_strFolder);
        worker->m_bSaveNext = true;
        return;
    }
    // Only the single view keeps its last frame once stopped.
    if (!record || IsGridRunning()) {
        ReportSaveFailure(std::make_error_code(std::errc::no_such_file_or_directory));
        return;
    }
    // With the worker stopped, the kept frame is written in this call, so its result is reported
    // here rather than by a callback.
    QString saved;
    if (const std::error_code error
        = CToviThread::SavePausedFrame(m_pOwner.m_strFolder, RecordName(*record), m_env.capture, &saved))
        ReportSaveFailure(error);
    else
        m_pNotice->ShowFor(FormatString(str::FrameSaved, {saved}));
}

// Without a file, a real error opens a message box, while a frame that has not come yet only gives
// a passing notice. The running count is shown only if the target worker is still saving: a notice
// queued before saving was switched off would otherwise bring back the text OnSaveEvery has
// cleared.
void CViewerDlg::ShowSaveNotice(const SaveNotice& notice)
{
    if (notice.file.isEmpty() && notice.error && notice.error != std::errc::no_such_file_or_directory)
        ReportSaveFailure(notice.error);
    else if (notice.file.isEmpty())
        m_pNotice->ShowFor(LoadString(str::NoFrameYet));
    else if (notice.snapshot)
        m_pNotice->ShowFor(FormatString(str::FrameSaved, {notice.file}));
    else if (const std::shared_ptr<CToviThread> worker = TargetWorker(); worker && worker->m_bSaveEvery)
        m_pNotice->ShowSteady(FormatString(str::FramesSaved, {notice.savedEvery, m_pOwner.m_strFolder}));
}

void CViewerDlg::ReportSaveFailure(std::error_code error)
{
    QString text;
    // Comparing with std::errc matches by meaning, so equivalent codes from the operating system
    // are recognised too.
    if (error == std::errc::no_such_file_or_directory)
        text = QCoreApplication::translate("CViewerDlg", "Кадр не сохранён: нет загруженного кадра.");
    else if (error == std::errc::file_exists)
        text = QCoreApplication::translate("CViewerDlg", "Кадр не сохранён: файл с таким именем уже есть.");
    else
        text = QCoreApplication::translate("CViewerDlg", "Кадр не сохранён: не удалось записать файл.");
    ShowMessageBox(this, text, MB_ICONHAND);
}

void CViewerDlg::OnSaveEvery()
{
    const std::shared_ptr<CToviThread> worker = TargetWorker();
    if (!worker) {
        m_bars.SetPressed(kCmdSaveEvery, false);
        return;
    }
    // The worker's own flag decides the direction, not the look of the button, because on a wall
    // the target may be another tile than the last time.
    if (worker->m_bSaveEvery) {
        m_bars.SetPressed(kCmdSaveEvery, false);
        worker->m_bSaveEvery = false;
        m_pNotice->Clear();
        return;
    }
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, TargetCamera());
    worker->SetCapture(record ? RecordName(*record) : QString(), m_pOwner.m_strFolder);
    m_bars.SetPressed(kCmdSaveEvery, true);
    worker->m_bSaveEvery = true;
    m_pNotice->ShowSteady(FormatString(str::FramesSaved, {0, m_pOwner.m_strFolder}));
}

void CViewerDlg::OnCameraList()
{
    m_bCameraListShown = !m_bCameraListShown;
    m_pCameraList->setVisible(m_bCameraListShown);
    m_bars.SetPressed(kCmdCameraList, m_bCameraListShown);
}

void CViewerDlg::OnZoomBar()
{
    m_bZoomBarShown = !m_bZoomBarShown;
    m_bars.Bar(CommandBar::Zoom)->setVisible(m_bZoomBarShown);
    m_bars.SetPressed(kCmdZoomBar, m_bZoomBarShown);
}

void CViewerDlg::OnZoomPan(int command)
{
    const std::shared_ptr<CToviThread> target = TargetWorker();
    if (!target)
        return;
    CToviThread& worker = *target;
    // The step is worked out on a copy and written back only when StepZoomPan accepts the command.
    // The values belong to the worker, so each tile of a wall has its own zoom.
    ZoomPan value{worker.m_nZoom, worker.m_nPanX, worker.m_nPanY};
    if (!StepZoomPan(command, value))
        return;
    worker.m_nZoom = value.zoom;
    worker.m_nPanX = value.panX;
    worker.m_nPanY = value.panY;
}

// A stale surface is still painted here, and the timer calls FollowGeometry afterwards. Testing
// isActive keeps repeated paints from restarting the timer, which would also cut short the 50 ms
// retry during a stop wait.
void CViewerDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Moved to a screen of another pixel ratio: the surface follows, as for a resize.
    if (m_surface.IsStale() && !m_pGeometryTimer->isActive())
        m_pGeometryTimer->start(0);
    m_surface.Paint(painter, event->region(), DrawingArea());
}

void CViewerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceChildren();
    if (m_surface.Get() && m_surface.Get()->Size() != DrawingArea().size())
        m_pGeometryTimer->start(0);
}

void CViewerDlg::FollowGeometry()
{
    if (m_bShutDown)
        return;
    if (m_pStopWait->IsWaiting()) {
        m_pGeometryTimer->start(kGeometryRetryMs); // the start after the wait takes the new size
        return;
    }
    // The workers take their new rectangles on the same surface and go on: no stop, no wait, no
    // request lost, no stream reopened; each draws what it shows again at its new place.
    const QSize area = DrawingArea().size();
    // The new rectangles are derived from the running layout, not from ComputeLayout, so a camera
    // chosen since the start does not slip in through a resize.
    if (m_surface.Fit(area) && m_tiles.Started() != LayoutKind::None)
        m_tiles.MoveTiles(ResizedLayout(m_tiles.Layout(), area));
    // A page still waiting for its pictures was laid out for the old size: it starts again.
    if (m_pending.IsPending())
        ChangeWallPage();
}

void CViewerDlg::StartOn(QScreen* screen, bool fullScreen)
{
    m_place.StartOn(screen, fullScreen);
}

void CViewerDlg::OnFullScreen()
{
    m_place.ToggleFullScreen();
    // Read back from the window after the toggle, so the button shows the actual state.
    m_bars.SetPressed(kCmdFullScreen, isFullScreen());
}

void CViewerDlg::OnLeave()
{
    // Goes back one level per call. A single view opened from a wall in full screen takes three:
    // out of full screen, back to the grid, then the end of the viewer.
    if (isFullScreen())
        OnFullScreen();
    else if (!m_wall.IsEmpty() && IsSingleRunning())
        StartGrid();
    else
        reject();
}

void CViewerDlg::keyPressEvent(QKeyEvent* event)
{
    // A plus typed with Shift and one from the keypad both count as plain keys; Ctrl, Alt or Meta
    // makes the command 0, and the key goes to the base class.
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    int command = plain ? KeyCommand(event->key()) : 0;
    if (command == kCmdContinue) {
        // Space: the tile the command acts on decides between pause and continue.
        const std::shared_ptr<CToviThread> worker = TargetWorker();
        command = worker && !worker->m_bStop ? kCmdPause : kCmdContinue;
    }
    if (command == 0) {
        StopTour();
        QDialog::keyPressEvent(event);
        return;
    }
    RunCommand(command);
}

void CViewerDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_wall.IsEmpty() || m_pStopWait->IsWaiting() || m_bShutDown || event->button() != Qt::LeftButton) {
        QDialog::mouseDoubleClickEvent(event);
        return;
    }
    StopTour();
    if (IsGridRunning()) {
        const Tile* tile = m_tiles.TileAt(event->position().toPoint());
        // The gap between tiles and a tile without a camera ignore the double click.
        if (!tile || tile->camera < 0)
            return;
        // A small tile of a wall with a big one goes into the big one; the big one, alone.
        if (m_wall.SwapIntoBig(tile->camera)) {
            ChangeWallPage();
            return;
        }
        // Set before the start, because the single layout is computed from the owner's current
        // camera; the list is then brought into line with it.
        m_pOwner.m_nCurrentCamera = tile->camera;
        if (m_pCameraList->count() > 0)
            m_pCameraList->setCurrentIndex(
                CameraListSelection(m_pOwner.m_cameras, m_pOwner.m_nCurrentCamera));
        StartSingleView();
    } else if (IsSingleRunning() && DrawingArea().contains(event->position().toPoint())) {
        StartGrid();
    }
}

void CViewerDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (const Tile* tile = m_tiles.TileAt(at)) {
        // Set before the gesture begins, since zoom and pan steps find their worker through
        // m_nHotTile.
        m_nHotTile = tile->number;
        StopTour();
    }
    m_gestures.Press(at, event->button() == Qt::LeftButton && DrawingArea().contains(at));
    QDialog::mousePressEvent(event);
}

void CViewerDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // During a drag the hot tile stays fixed, so a drag that crosses into a neighbour goes on
    // moving the picture it began on.
    if (!m_gestures.IsDragging()) {
        if (const Tile* tile = m_tiles.TileAt(at))
            m_nHotTile = tile->number;
    }
    // The 2+1 view has no zoom.
    if ((event->buttons() & Qt::LeftButton) && !IsTwoPlusOneRunning())
        m_gestures.DragTo(at);
}

void CViewerDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_gestures.Release();
    QDialog::mouseReleaseEvent(event);
}

void CViewerDlg::wheelEvent(QWheelEvent* event)
{
    // Wheel steps reach OnZoomPan through m_gestures and not through RunCommand, so the checks for
    // a wait and for shutdown are repeated here.
    if (m_pStopWait->IsWaiting() || m_bShutDown || IsTwoPlusOneRunning()) {
        event->ignore();
        return;
    }
    if (const Tile* tile = m_tiles.TileAt(event->position().toPoint()))
        m_nHotTile = tile->number;
    StopTour();
    m_gestures.Wheel(event->angleDelta().y());
    event->accept();
}

void CViewerDlg::closeEvent(QCloseEvent* event)
{
    if (m_pStopWait->IsWaiting()) {
        // A start or restart is in the middle of its wait; close once it has finished.
        m_nHeldEnd = IDCANCEL;
        event->ignore();
        return;
    }
    // The worker is told to stop first; QDialog::closeEvent then calls reject(), which leads to
    // done() and Shutdown.
    StopSingle();
    QDialog::closeEvent(event);
}

// QDialog's accept() and reject() both come through here. An end asked for during Shutdown's own
// wait is dropped, because the first one is already under way.
void CViewerDlg::done(int result)
{
    if (m_pStopWait->IsWaiting()) {
        // Ending in the middle of a wait would run the rest of the command into a window that
        // is gone; the end waits for the wait instead.
        if (!m_bShutDown)
            m_nHeldEnd = result;
        return;
    }
    // Comes before the base class hides the window and ends its modal loop, so the place is saved
    // and the workers are stopped while the window is still there.
    Shutdown();
    QDialog::done(result);
}

void CViewerDlg::Shutdown()
{
    if (m_bShutDown)
        return;
    // Set before anything else, because the wait below lets events in, and the handlers for
    // commands, geometry and mouse test this flag to stay out.
    m_bShutDown = true;
    m_pGeometryTimer->stop();
    m_pTourTimer->stop();
    m_pPageTimer->stop();
    m_pending.Cancel();
    // A viewer that was never shown has no place worth keeping, and no worker to wait for further
    // down, since the views start from OnInitDialog.
    if (m_bInitDone)
        m_place.Save();
    m_tiles.Stop();
    if (!IsSingleRunning())
        m_tiles.Forget();
    if (m_bInitDone)
        WaitForStop();
    // Nothing may draw into the window once it is gone; workers still inside a download are
    // WorkerOwner's until their threads have ended, whenever this window goes.
    m_surface.Detach();
}

} // namespace tovi
