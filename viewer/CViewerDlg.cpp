#include "viewer/CViewerDlg.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include "capture/CToviThread.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/Utf16Text.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "res/Pictures.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "viewer/ViewerCommandNames.h"
#include "viewer/ViewerLayout.h"
#include "viewer/ViewerNotice.h"
#include "viewer/ZoomPan.h"

namespace tovi {

namespace {

// A resize is taken as settled when no further one follows within this time.
constexpr int kResizeSettleMs = 250;

QEvent::Type HeldEndEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

/// What a user does with the keyboard, the mouse, a pen or a finger.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

QString ThreadCreationFailedText()
{
    return QCoreApplication::translate("CViewerDlg", "Ошибка создания потока!");
}

QString RecordName(const CameraRecord& record)
{
    return ToQString(record.Name());
}

QString ButtonName(int command)
{
    switch (command) {
    case kCmdGrid:
        return LoadString(str::Grid);
    case kCmdFullScreen:
        return LoadString(str::FullScreen);
    default:
        return ViewerCommandName(command);
    }
}

struct ViewerKey {
    int command;
    int key;
    const char16_t* text; // nullptr: the key's own name
};

// Space both pauses and continues, whichever the tile's state asks for.
constexpr std::array kKeys{
    ViewerKey{kCmdContinue, Qt::Key_Space, nullptr},
    ViewerKey{kCmdPause, Qt::Key_Space, nullptr},
    ViewerKey{kCmdSingleView, Qt::Key_1, u"1"},
    ViewerKey{kCmdLayout21, Qt::Key_2, u"2"},
    ViewerKey{kCmdGrid, Qt::Key_3, u"3"},
    ViewerKey{kCmdSnapshot, Qt::Key_S, u"S"},
    ViewerKey{kCmdSaveEvery, Qt::Key_R, u"R"},
    ViewerKey{kCmdCameraList, Qt::Key_L, u"L"},
    ViewerKey{kCmdZoomBar, Qt::Key_Z, u"Z"},
    ViewerKey{kCmdFullScreen, Qt::Key_F11, u"F11"},
    ViewerKey{kCmdZoomIn, Qt::Key_Plus, u"+"},
    ViewerKey{kCmdZoomIn, Qt::Key_Equal, nullptr},
    ViewerKey{kCmdZoomOut, Qt::Key_Minus, u"\u2212"},
    ViewerKey{kCmdPanLeft, Qt::Key_Left, u"\u2190"},
    ViewerKey{kCmdPanUp, Qt::Key_Up, u"\u2191"},
    ViewerKey{kCmdPanRight, Qt::Key_Right, u"\u2192"},
    ViewerKey{kCmdPanDown, Qt::Key_Down, u"\u2193"},
};

QString KeyText(int command)
{
    if (command == kCmdContinue || command == kCmdPause)
        return LoadString(str::KeySpace);
    for (const ViewerKey& key : kKeys) {
        if (key.command == command && key.text)
            return QString::fromUtf16(key.text);
    }
    return {};
}

/// The command a key runs, or 0.
int KeyCommand(int key)
{
    for (const ViewerKey& entry : kKeys) {
        if (entry.key == key)
            return entry.command;
    }
    return 0;
}

QString ButtonTip(int command)
{
    const QString name = ButtonName(command);
    const QString key = KeyText(command);
    return key.isEmpty() ? name : LoadString(str::TipWithKey).arg(name, key);
}

QAction* AddButton(QToolBar* bar, int command, bool checkable, const std::function<void(int)>& run,
    QAction* before = nullptr)
{
    auto* action = new QAction(ToolbarIcon(command), QString(), bar);
    action->setObjectName(QString::number(command));
    action->setCheckable(checkable);
    const QString tip = ButtonTip(command);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    bar->insertAction(before, action);
    if (QWidget* button = bar->widgetForAction(action)) {
        button->setObjectName(QString::number(command));
        // Keys belong to the viewer: a focused button would take Space for itself.
        button->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(action, &QAction::triggered, bar, [action, checkable, command, run](bool checked) {
        // A tap toggles a checkable button by itself; the command alone decides what shows
        // pressed, so the tap's own toggle is undone first.
        if (checkable)
            action->setChecked(!checked);
        run(command);
    });
    return action;
}

void AddButtons(QToolBar* bar, int toolbar, bool checkable, const std::function<void(int)>& run)
{
    for (int command : ToolbarButtons(toolbar))
        AddButton(bar, command, checkable, run);
}

constexpr int kWheelStep = 120; // one notch
constexpr int kDragStep = 10;   // window pixels of drag per pan step

} // namespace

CViewerDlg::CViewerDlg(const ViewerOwner& owner, QWidget* parent, ViewerEnvironment env)
    : QDialog(parent)
    , m_pOwner(owner)
    , m_env(std::move(env))
    , m_tiles([this] { WaitForStop(); })
{
    // Start at the full available size: without a window manager the maximized state alone does
    // nothing, and with one the first layout then needs no restart when the window is maximized.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pResizeTimer = new QTimer(this);
    m_pResizeTimer->setSingleShot(true);
    m_pResizeTimer->setInterval(kResizeSettleMs);
    connect(m_pResizeTimer, &QTimer::timeout, this, &CViewerDlg::RestartAfterResize);
    m_pRepaintTimer = new QTimer(this);
    m_pRepaintTimer->setSingleShot(true);
    m_pRepaintTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pRepaintTimer, &QTimer::timeout, this, &CViewerDlg::RepaintChanged);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    RestorePlace();
}

CViewerDlg::~CViewerDlg()
{
    Shutdown();
}

QRect CViewerDlg::DrawingArea() const
{
    const int barHeight = m_pCommandBar ? m_pCommandBar->sizeHint().height() : 0;
    return QRect(0, 0, width(), std::max(0, height() - barHeight));
}

void CViewerDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
}

void CViewerDlg::OnInitDialog()
{
    BuildCommandBar();
    BuildZoomBar();
    m_bZoomBarShown = false;
    m_bCameraListShown = false;
    BuildCameraList();
    PlaceChildren();
    setFocus();
    if (!m_nGroupCameras.empty())
        StartGrid();
    else
        StartSingleView();
}

void CViewerDlg::ShowGroup(const QString& name, std::vector<std::int32_t> cameras)
{
    m_strGroup = name;
    m_nGroupCameras = std::move(cameras);
}

void CViewerDlg::BuildCommandBar()
{
    m_pCommandBar = new QToolBar(this);
    m_pCommandBar->setObjectName(QString::number(kToolbarViewer));
    m_pCommandBar->setIconSize(QSize(16, 16));
    m_pCommandBar->setMovable(false);
    m_pCommandBar->setFloatable(false);
    const auto run = [this](int command) { RunCommand(command); };
    AddButtons(m_pCommandBar, kToolbarViewer, true, run);
    if (!m_nGroupCameras.empty())
        AddButton(m_pCommandBar, kCmdGrid, true, run, Button(kCmdSnapshot));
    m_pCommandBar->show();
    m_pScreenBar = new QToolBar(this);
    m_pScreenBar->setObjectName(QString::number(kCmdFullScreen));
    m_pScreenBar->setIconSize(QSize(16, 16));
    m_pScreenBar->setMovable(false);
    m_pScreenBar->setFloatable(false);
    AddButton(m_pScreenBar, kCmdFullScreen, true, run);
    SetPressed(kCmdFullScreen, isFullScreen());
    m_pScreenBar->show();
}

void CViewerDlg::BuildZoomBar()
{
    m_pZoomBar = new QToolBar(this);
    m_pZoomBar->setObjectName(QString::number(kCtlZoomBar));
    m_pZoomBar->setIconSize(QSize(16, 16));
    m_pZoomBar->setMovable(false);
    m_pZoomBar->setFloatable(false);
    // The bar lies over the live picture: a background of its own keeps its arrows readable.
    m_pZoomBar->setAutoFillBackground(true);
    m_pZoomBar->setBackgroundRole(QPalette::Window);
    m_pZoomBar->hide();
    m_pNotice = new ViewerNotice(this);
    AddButtons(m_pZoomBar, kToolbarZoom, false, [this](int command) { RunCommand(command); });
    m_pZoomBar->adjustSize();
    m_rcZoomBar = QRect(QPoint(0, 0), m_pZoomBar->sizeHint());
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
    if (!m_pCommandBar)
        return;
    const QRect area = DrawingArea();
    const QSize screenBar = m_pScreenBar->sizeHint();
    m_pCommandBar->setGeometry(0, area.bottom() + 1, width() - screenBar.width(), height() - area.height());
    m_pScreenBar->setGeometry(
        width() - screenBar.width(), area.bottom() + 1, screenBar.width(), height() - area.height());
    // Both sit at the bottom of the drawing area, over the tiles: the zoom bar one bar height
    // above the camera list, reaching one pixel past either side.
    const int h = m_rcZoomBar.height();
    m_pZoomBar->setGeometry(-1, area.height() - 2 * h, area.width() + 2, h);
    m_pCameraList->setGeometry(area.left() + 3, area.height() - h, std::max(0, area.width() - 6), h);
    m_pNotice->Place(area);
}

void CViewerDlg::RunCommand(int command)
{
    // Nothing may run into a half-finished start or stop.
    if (m_bWaiting || m_bShutDown)
        return;
    switch (command) {
    case kCmdContinue:
        OnContinue();
        break;
    case kCmdPause:
        OnPause();
        break;
    case kCmdSingleView:
        StartSingleView();
        break;
    case kCmdLayout21:
        StartLayout();
        break;
    case kCmdGrid:
        StartGrid();
        break;
    case kCmdFullScreen:
        OnFullScreen();
        break;
    case kCmdSnapshot:
        OnSnapshot();
        break;
    case kCmdSaveEvery:
        OnSaveEvery();
        break;
    case kCmdCameraList:
        OnCameraList();
        break;
    case kCmdZoomBar:
        OnZoomBar();
        break;
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdPanLeft:
    case kCmdPanUp:
    case kCmdPanRight:
    case kCmdPanDown:
        OnZoomPan(command);
        break;
    default:
        break;
    }
}

QAction* CViewerDlg::Button(int command) const
{
    for (QToolBar* bar : {m_pCommandBar, m_pZoomBar, m_pScreenBar}) {
        if (!bar)
            continue;
        if (auto* action = bar->findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly))
            return action;
    }
    return nullptr;
}

void CViewerDlg::SetPressed(int command, bool pressed)
{
    if (QAction* action = Button(command))
        action->setChecked(pressed);
}

void CViewerDlg::SetEnabled(int command, bool enabled)
{
    if (QAction* action = Button(command))
        action->setEnabled(enabled);
}

void CViewerDlg::WaitForStop()
{
    // The workers get this long to finish the cycle in progress. Painting and timers go on, so
    // the window never freezes, but input is dropped rather than held: input held back would be
    // delivered afterwards, and a burst of taps would go on running commands for minutes.
    m_bWaiting = true;
    setCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    QElapsedTimer elapsed;
    elapsed.start();
    bool first = true;
    for (qint64 left = m_env.stopWaitMs; left > 0; left = m_env.stopWaitMs - elapsed.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        if (first && m_env.stopWaitStarted)
            QTimer::singleShot(0, &loop, m_env.stopWaitStarted);
        first = false;
        loop.exec();
    }
    qApp->removeEventFilter(this);
    unsetCursor();
    m_bWaiting = false;
    // A close or an end asked for meanwhile goes first, ahead of anything queued since.
    if (m_nHeldEnd)
        QCoreApplication::postEvent(this, new QEvent(HeldEndEvent()), Qt::HighEventPriority);
}

bool CViewerDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bWaiting && IsUserInput(event->type()))
        return true;
    return QDialog::eventFilter(watched, event);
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
    if (!m_nHeldEnd || m_bWaiting)
        return;
    const int result = *m_nHeldEnd;
    m_nHeldEnd.reset();
    if (m_bShutDown)
        return; // the run has ended meanwhile
    // As the close request does: the single view's worker first, then the end of the run.
    StopSingle();
    done(result);
}

void CViewerDlg::StopSingle()
{
    if (const std::shared_ptr<CToviThread> worker = SingleWorker())
        worker->m_bStop = true;
}

void CViewerDlg::Restart(LayoutKind kind)
{
    m_tiles.StopAndWait();
    StartKind(kind);
}

void CViewerDlg::StartKind(LayoutKind kind)
{
    if (kind == LayoutKind::Single)
        StartSingleView();
    else if (kind == LayoutKind::TwoPlusOne)
        StartLayout();
    else if (kind == LayoutKind::Grid)
        StartGrid();
}

void CViewerDlg::NewSurface()
{
    if (m_pSurface)
        m_pSurface->Detach();
    // At the screen's device pixels, so that pictures and texts are as sharp as the screen.
    m_pSurface = std::make_shared<DrawingSurface>(DrawingArea().size(), devicePixelRatioF());
    m_tileClocks.clear();
    const qreal hz = screen() && screen()->refreshRate() > 0 ? screen()->refreshRate() : 60;
    m_pSurface->SetRefreshInterval(
        std::chrono::microseconds(std::clamp<qint64>(qRound64(1e6 / hz), 4000, 33000)));
    // Workers call this from their own threads when they change pixels while nothing changed
    // is waiting; the UI thread then takes everything changed until then and repaints only that,
    // so a burst of status marks costs one small repaint.
    std::weak_ptr<DrawingSurface> weak = m_pSurface;
    m_pSurface->SetChangedCallback([this, weak] {
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                const std::shared_ptr<DrawingSurface> surface = weak.lock();
                if (surface && surface == m_pSurface)
                    OnSurfaceChanged();
            },
            Qt::QueuedConnection);
    });
    update();
}

void CViewerDlg::OnSurfaceChanged()
{
    // No more often than the screen shows frames: a camera answering in a millisecond would
    // otherwise repaint thousands of times a second what nobody can see. Until the held repaint
    // has taken the changes, the workers call again only for the first picture among them.
    // In microseconds, the timer in whole milliseconds rounded down: 16.7 ms rounded up to 17 would
    // hold a 60 Hz screen to 58.8 repaints a second, and the timer is late rather than early.
    const qint64 intervalUs = m_pSurface->RefreshInterval().count();
    // Each tile's pictures keep a clock of their own, and changes of any kind one more: the green
    // mark of a download comes a few milliseconds before its picture, and another camera's
    // picture a few milliseconds after this one's; neither may hold this picture back for a
    // whole interval. Each tile still gets at most one picture per refresh.
    const auto since = [intervalUs](const QElapsedTimer& clock) {
        return clock.isValid() ? clock.nsecsElapsed() / 1000 : intervalUs;
    };
    qint64 sinceUs = since(m_lastRepaint);
    const std::vector<QRect> tiles = RepaintTiles();
    m_tileClocks.resize(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (m_pSurface->PicturesDrawn(tiles[i]) != m_tileClocks[i].shown)
            sinceUs = std::max(sinceUs, since(m_tileClocks[i].lastRepaint));
    }
    if (sinceUs >= intervalUs)
        RepaintChanged();
    else if (!m_pRepaintTimer->isActive())
        m_pRepaintTimer->start(std::chrono::milliseconds((intervalUs - sinceUs) / 1000));
}

std::vector<QRect> CViewerDlg::RepaintTiles() const
{
    if (m_tiles.Started() == LayoutKind::None || m_tiles.Started() == LayoutKind::Single)
        return {QRect(QPoint(0, 0), m_pSurface->Size())};
    std::vector<QRect> tiles;
    for (const Tile& tile : m_tiles.Layout().tiles)
        tiles.push_back(tile.rect);
    return tiles;
}

void CViewerDlg::RepaintChanged()
{
    if (!m_pSurface)
        return;
    m_pRepaintTimer->stop(); // what it waited for goes now
    m_lastRepaint.start();
    const std::vector<QRect> tiles = RepaintTiles();
    m_tileClocks.resize(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (const std::uint64_t pictures = m_pSurface->PicturesDrawn(tiles[i]);
            pictures != m_tileClocks[i].shown) {
            m_tileClocks[i].shown = pictures;
            m_tileClocks[i].lastRepaint.start();
        }
    }
    const QRegion changed = m_pSurface->TakeChanged();
    // One rectangle per tile, each painted on its own: a painter clipped to a region of several
    // rectangles copies span by span over Qt's thread pool, several times the cost of copying
    // the rectangle around them.
    QRegion rest = changed;
    for (const QRect& tile : tiles) {
        const QRect part = (changed & tile).boundingRect();
        if (!part.isEmpty())
            repaint(part);
        rest -= tile;
    }
    if (!rest.isEmpty())
        repaint(rest.boundingRect());
}

std::shared_ptr<CToviThread> CViewerDlg::CreateWorker(const Tile& tile)
{
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, tile.camera);
    if (!record)
        return nullptr; // nothing to show: the tile stays black, the others go on
    CaptureEnvironment env = m_env.capture;
    if (m_env.failThreadCreation && m_env.failThreadCreation(tile.number))
        env.failThreadCreation = true;
    auto worker = CToviThread::Create(this, m_pSurface, CameraUrl(*record), ToQString(record->User()),
        ToQString(record->Password()), tile.number, tile.rect, env);
    // Saves happen on the worker's thread; the notice is shown on this one, if the viewer is still there.
    worker->SetSaveCallback([viewer = QPointer<CViewerDlg>(this)](const SaveNotice& notice) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [viewer, notice] {
                if (viewer)
                    viewer->ShowSaveNotice(notice);
            },
            Qt::QueuedConnection);
    });
    return worker;
}

void CViewerDlg::SetStartButtons(LayoutKind kind)
{
    // Every start leaves continue pressed and pause released; the bar buttons that only apply
    // to the single view follow the layout (their pressed state is left as it is).
    // In a grid they act on the tile under the mouse.
    const bool single = kind == LayoutKind::Single;
    const bool grid = kind == LayoutKind::Grid;
    SetPressed(kCmdContinue, true);
    SetPressed(kCmdPause, false);
    SetPressed(kCmdSingleView, single);
    SetPressed(kCmdLayout21, kind == LayoutKind::TwoPlusOne);
    SetPressed(kCmdGrid, grid);
    SetEnabled(kCmdZoomBar, single || grid);
    SetEnabled(kCmdSaveEvery, single || grid);
    SetEnabled(kCmdCameraList, single);
}

void CViewerDlg::ShowTitle(const TileLayout& layout)
{
    QStringList names;
    for (const Tile& tile : layout.tiles) {
        if (const CameraRecord* record = RecordAt(m_pOwner.m_cameras, tile.camera))
            names << RecordName(*record);
    }
    if (layout.kind == LayoutKind::Grid) {
        names = QStringList{m_strGroup};
        const int leftOut = static_cast<int>(m_nGroupCameras.size()) - static_cast<int>(layout.tiles.size());
        if (leftOut > 0)
            names << LoadString(str::CamerasLeftOut).arg(leftOut);
    }
    const QString program = QStringLiteral("Tovi+");
    setWindowTitle(
        names.isEmpty() ? program : program + QStringLiteral(" — ") + names.join(QStringLiteral(", ")));
}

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
        return GridLayout(area, m_nGroupCameras);
    default:
        return SingleLayout(area, m_pOwner.m_nCurrentCamera);
    }
}

void CViewerDlg::StartTiles(LayoutKind kind)
{
    NewSurface();
    const TileLayout layout = ComputeLayout(kind, m_pSurface->Size());
    ShowTitle(layout);
    m_pNotice->Clear();
    if (!m_tiles.Start(layout, [this](const Tile& tile) { return CreateWorker(tile); }))
        ShowMessageBox(this, ThreadCreationFailedText(), MB_OK);
}

void CViewerDlg::StartSingleView()
{
    if (!LeaveOtherLayout(LayoutKind::Single))
        return;
    SetStartButtons(LayoutKind::Single);
    // The new worker does not save, so the button must not claim a saving that ended.
    SetPressed(kCmdSaveEvery, false);
    StartTiles(LayoutKind::Single);
}

void CViewerDlg::StartLayout()
{
    if (!LeaveOtherLayout(LayoutKind::TwoPlusOne))
        return;
    SetStartButtons(LayoutKind::TwoPlusOne);
    m_bZoomBarShown = true;
    OnZoomBar();
    m_bCameraListShown = true;
    OnCameraList();
    StartTiles(LayoutKind::TwoPlusOne);
}

void CViewerDlg::StartGrid()
{
    if (m_nGroupCameras.empty() || !LeaveOtherLayout(LayoutKind::Grid))
        return;
    SetStartButtons(LayoutKind::Grid);
    SetPressed(kCmdSaveEvery, false);
    // The list switches the single view only.
    m_bCameraListShown = true;
    OnCameraList();
    StartTiles(LayoutKind::Grid);
}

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
    SetPressed(kCmdContinue, false);
    SetPressed(kCmdPause, true);
}

void CViewerDlg::ContinueTile(const Tile& tile)
{
    if (!m_tiles.RestartTile(tile.number, [this](const Tile& t) { return CreateWorker(t); }))
        ShowMessageBox(this, ThreadCreationFailedText(), MB_OK);
    SetPressed(kCmdContinue, true);
    SetPressed(kCmdPause, false);
}

void CViewerDlg::OnContinue()
{
    if (const Tile* tile = TargetTile()) {
        ContinueTile(*tile);
        return;
    }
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
    m_tiles.Stop();
    SetPressed(kCmdContinue, false);
    SetPressed(kCmdPause, true);
}

void CViewerDlg::OnSnapshot()
{
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, TargetCamera());
    if (const std::shared_ptr<CToviThread> worker = TargetWorker(); worker && !worker->m_bStop) {
        if (!record)
            return;
        worker->SetCapture(RecordName(*record), m_pOwner.m_strFolder);
        worker->m_bSaveNext = true;
        return;
    }
    // Only the single view keeps its last frame once stopped.
    if (!record || IsGridRunning()) {
        ReportSaveFailure(std::make_error_code(std::errc::no_such_file_or_directory));
        return;
    }
    QString saved;
    if (const std::error_code error
        = CToviThread::SavePausedFrame(m_pOwner.m_strFolder, RecordName(*record), m_env.capture, &saved))
        ReportSaveFailure(error);
    else
        m_pNotice->ShowFor(FormatString(str::FrameSaved, {saved}));
}

void CViewerDlg::ShowSaveNotice(const SaveNotice& notice)
{
    if (notice.file.isEmpty())
        m_pNotice->ShowFor(LoadString(str::NoFrameYet));
    else if (notice.snapshot)
        m_pNotice->ShowFor(FormatString(str::FrameSaved, {notice.file}));
    else if (const std::shared_ptr<CToviThread> worker = TargetWorker(); worker && worker->m_bSaveEvery)
        m_pNotice->ShowSteady(FormatString(str::FramesSaved, {notice.savedEvery, m_pOwner.m_strFolder}));
}

void CViewerDlg::ReportSaveFailure(std::error_code error)
{
    QString text;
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
        SetPressed(kCmdSaveEvery, false);
        return;
    }
    if (worker->m_bSaveEvery) {
        SetPressed(kCmdSaveEvery, false);
        worker->m_bSaveEvery = false;
        m_pNotice->Clear();
        return;
    }
    const CameraRecord* record = RecordAt(m_pOwner.m_cameras, TargetCamera());
    worker->SetCapture(record ? RecordName(*record) : QString(), m_pOwner.m_strFolder);
    SetPressed(kCmdSaveEvery, true);
    worker->m_bSaveEvery = true;
    m_pNotice->ShowSteady(FormatString(str::FramesSaved, {0, m_pOwner.m_strFolder}));
}

void CViewerDlg::OnCameraList()
{
    m_bCameraListShown = !m_bCameraListShown;
    m_pCameraList->setVisible(m_bCameraListShown);
    SetPressed(kCmdCameraList, m_bCameraListShown);
}

void CViewerDlg::OnZoomBar()
{
    m_bZoomBarShown = !m_bZoomBarShown;
    m_pZoomBar->setVisible(m_bZoomBarShown);
    SetPressed(kCmdZoomBar, m_bZoomBarShown);
}

void CViewerDlg::OnZoomPan(int command)
{
    const std::shared_ptr<CToviThread> target = TargetWorker();
    if (!target)
        return;
    CToviThread& worker = *target;
    ZoomPan value{worker.m_nZoom, worker.m_nPanX, worker.m_nPanY};
    if (!StepZoomPan(command, value))
        return;
    worker.m_nZoom = value.zoom;
    worker.m_nPanX = value.panX;
    worker.m_nPanY = value.panY;
}

void CViewerDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only what changed or was exposed: the surface where it lies in the drawing area, black
    // elsewhere (a surface not yet rebuilt for a new size, the gaps of the bar).
    QRegion shown;
    if (m_pSurface)
        shown = event->region() & DrawingArea() & QRect(QPoint(0, 0), m_pSurface->Size());
    // Moved to a screen of another pixel ratio: the surface is remade for it, as for a resize.
    if (m_pSurface && !qFuzzyCompare(m_pSurface->DevicePixelRatio(), devicePixelRatioF())
        && !m_pResizeTimer->isActive())
        m_pResizeTimer->start();
    for (const QRect& rect : event->region() - shown)
        painter.fillRect(rect, Qt::black);
    if (m_pSurface)
        m_pSurface->PaintTo(painter, shown);
}

void CViewerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceChildren();
    if (m_pSurface && m_pSurface->Size() != DrawingArea().size())
        m_pResizeTimer->start();
}

void CViewerDlg::RestartAfterResize()
{
    if (m_bShutDown || !m_pSurface
        || (m_pSurface->Size() == DrawingArea().size()
            && qFuzzyCompare(m_pSurface->DevicePixelRatio(), devicePixelRatioF())))
        return;
    if (m_bWaiting) {
        m_pResizeTimer->start();
        return;
    }
    // The tiles were laid out for the old size: restart what is started, the way continue does,
    // but on the camera already shown.
    if (m_tiles.Started() != LayoutKind::None)
        Restart(m_tiles.Started());
    else
        NewSurface();
}

void CViewerDlg::StartOn(QScreen* screen, bool fullScreen)
{
    if (screen) {
        // A screen of another X screen (":0.1") shares the geometry of the first: only the
        // screen itself says where the window is made.
        setScreen(screen);
        setGeometry(screen->availableGeometry());
        setWindowState(Qt::WindowMaximized);
        m_bWasMaximized = true;
    }
    if (fullScreen)
        setWindowState(windowState() | Qt::WindowFullScreen);
}

void CViewerDlg::OnFullScreen()
{
    if (isFullScreen()) {
        setWindowState((windowState() & ~Qt::WindowFullScreen)
            | (m_bWasMaximized ? Qt::WindowMaximized : Qt::WindowNoState));
    } else {
        m_bWasMaximized = isMaximized();
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    SetPressed(kCmdFullScreen, isFullScreen());
}

void CViewerDlg::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        if (isFullScreen()) {
            OnFullScreen();
            return;
        }
        if (!m_nGroupCameras.empty() && IsSingleRunning()) {
            StartGrid();
            return;
        }
    }
    int command = plain ? KeyCommand(event->key()) : 0;
    if (command == kCmdContinue) {
        // Space: the tile the command acts on decides between pause and continue.
        const std::shared_ptr<CToviThread> worker = TargetWorker();
        command = worker && !worker->m_bStop ? kCmdPause : kCmdContinue;
    }
    if (command == 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    RunCommand(command);
}

void CViewerDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_nGroupCameras.empty() || m_bWaiting || m_bShutDown || event->button() != Qt::LeftButton) {
        QDialog::mouseDoubleClickEvent(event);
        return;
    }
    if (IsGridRunning()) {
        const Tile* tile = m_tiles.TileAt(event->position().toPoint());
        if (!tile || tile->camera < 0)
            return;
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
    if (const Tile* tile = m_tiles.TileAt(at))
        m_nHotTile = tile->number;
    m_bDragging = event->button() == Qt::LeftButton && DrawingArea().contains(at);
    m_dragFrom = at;
    QDialog::mousePressEvent(event);
}

void CViewerDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (!m_bDragging) {
        if (const Tile* tile = m_tiles.TileAt(at))
            m_nHotTile = tile->number;
    }
    if (!m_bDragging || !(event->buttons() & Qt::LeftButton) || IsLayoutRunning())
        return;
    // The picture follows the hand: dragging right brings in what lies to its left. Steps of
    // the zoom bar's arrows, one per kDragStep pixels; a step that does not apply is dropped.
    const QPoint moved = at - m_dragFrom;
    for (int n = moved.x() / kDragStep; n != 0; n += n > 0 ? -1 : 1)
        OnZoomPan(n > 0 ? kCmdPanLeft : kCmdPanRight);
    for (int n = moved.y() / kDragStep; n != 0; n += n > 0 ? -1 : 1)
        OnZoomPan(n > 0 ? kCmdPanUp : kCmdPanDown);
    m_dragFrom += QPoint(moved.x() / kDragStep * kDragStep, moved.y() / kDragStep * kDragStep);
}

void CViewerDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CViewerDlg::wheelEvent(QWheelEvent* event)
{
    if (m_bWaiting || m_bShutDown || IsLayoutRunning()) {
        event->ignore();
        return;
    }
    if (const Tile* tile = m_tiles.TileAt(event->position().toPoint()))
        m_nHotTile = tile->number;
    m_nWheel += event->angleDelta().y();
    for (; m_nWheel >= kWheelStep; m_nWheel -= kWheelStep)
        OnZoomPan(kCmdZoomIn);
    for (; m_nWheel <= -kWheelStep; m_nWheel += kWheelStep)
        OnZoomPan(kCmdZoomOut);
    event->accept();
}

ExtensionSettings* CViewerDlg::PlaceSettings() const
{
    return m_env.place;
}

void CViewerDlg::RestorePlace()
{
    ExtensionSettings* settings = PlaceSettings();
    if (!settings)
        return;
    const QRect saved = settings->Value(QStringLiteral("Viewer/Geometry")).toRect();
    const QString screenName = settings->Value(QStringLiteral("Viewer/Screen")).toString();
    QScreen* screen = nullptr;
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->name() == screenName)
            screen = candidate;
    }
    // A screen that is gone, or a place no longer on it, leaves the usual opening.
    if (!screen || !saved.isValid() || !screen->availableGeometry().intersects(saved))
        return;
    setGeometry(saved);
    m_bWasMaximized = settings->BoolValue(QStringLiteral("Viewer/Maximized"), true);
    Qt::WindowStates state = m_bWasMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
    if (settings->BoolValue(QStringLiteral("Viewer/FullScreen"), false))
        state |= Qt::WindowFullScreen;
    setWindowState(state);
}

void CViewerDlg::SavePlace()
{
    ExtensionSettings* settings = PlaceSettings();
    if (!settings)
        return;
    const bool full = isFullScreen();
    settings->SetValue(
        QStringLiteral("Viewer/Geometry"), normalGeometry().isValid() ? normalGeometry() : geometry());
    settings->SetValue(QStringLiteral("Viewer/Screen"), screen() ? screen()->name() : QString());
    settings->SetValue(QStringLiteral("Viewer/Maximized"), full ? m_bWasMaximized : isMaximized());
    settings->SetValue(QStringLiteral("Viewer/FullScreen"), full);
}

void CViewerDlg::closeEvent(QCloseEvent* event)
{
    if (m_bWaiting) {
        // A start or restart is in the middle of its wait; close once it has finished.
        m_nHeldEnd = IDCANCEL;
        event->ignore();
        return;
    }
    StopSingle();
    QDialog::closeEvent(event);
}

void CViewerDlg::done(int result)
{
    if (m_bWaiting) {
        // Ending in the middle of a wait would run the rest of the command into a window that
        // is gone; the end waits for the wait instead.
        if (!m_bShutDown)
            m_nHeldEnd = result;
        return;
    }
    Shutdown();
    QDialog::done(result);
}

void CViewerDlg::Shutdown()
{
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    m_pResizeTimer->stop();
    if (m_bInitDone)
        SavePlace();
    m_tiles.Stop();
    if (!IsSingleRunning())
        m_tiles.Forget();
    if (m_bInitDone)
        WaitForStop();
    // Nothing may draw into the window once it is gone; workers still inside a download are
    // WorkerOwner's until their threads have ended, whenever this window goes.
    if (m_pSurface)
        m_pSurface->Detach();
}

} // namespace tovi
