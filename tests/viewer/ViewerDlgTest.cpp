/*
 * Drives a viewer window against a scripted loopback camera server and checks what its user meets:
 * layouts, button states, titles, pictures, saved frames and closing. A test adjusts the world
 * prepared by the fixture, opens the viewer, runs commands, then reads state through the probe or
 * pixels off the window. Pictures come from worker threads, so what depends on them is polled with
 * WaitUntil, while state set by a command is checked as soon as the command returns. Each camera
 * serves one flat colour, so the colour at a tile's centre tells which camera drew it.
 */
#include <algorithm>
#include <filesystem>
#include <mutex>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include "platform/ui/StringTable.h"
#include "platform/ui/WorkerPrompt.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/DrawingSurfaceProbe.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/ZoomPan.h"

namespace tovi::test {
namespace {

const QColor kRed(220, 30, 30), kGreen(30, 200, 30), kBlue(30, 30, 220);
// The stop wait that Env() hands to the viewer, kept short because every restart of a layout costs
// one; tests that need a longer wait build their own environment.
constexpr int kShortWaitMs = 30;

/// Three cameras C1, C2, C3 (red, green, blue pictures) behind a group, on one loopback server.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Serve("/1.jpg", ScriptedAnswer::Ok(FlatJpeg(kRed)));
        m_server.Serve("/2.jpg", ScriptedAnswer::Ok(FlatJpeg(kGreen)));
        m_server.Serve("/3.jpg", ScriptedAnswer::Ok(FlatJpeg(kBlue)));
        // Groups take record numbers too: 0 is this group, 1 and 2 are C1 and C2, 3 is the second
        // group and 4 is C3. That is why the layout below is {1, 2, 4}, and why entry 2 of the
        // camera list means record 4.
        m_world.AddGroup(u"Двор");
        m_world.AddCamera(u"C1", m_server.Address(), u"1.jpg");
        m_world.AddCamera(u"C2", m_server.Address(), u"2.jpg");
        m_world.AddGroup(u"Склад");
        m_world.AddCamera(u"C3", m_server.Address(), u"3.jpg");
        m_world.current = 1;
        m_world.layout = {1, 2, 4};
    }

    ViewerEnvironment Env()
    {
        ViewerEnvironment env = m_world.Env(kShortWaitMs);
        // The set is read at each thread creation and not copied here, so a test can change
        // m_failTiles after the window is open and affect the next start.
        env.failThreadCreation = [this](int tile) { return m_failTiles.contains(tile); };
        return env;
    }
    std::unique_ptr<CViewerDlg> Open() { return OpenViewer(m_world, Env()); }

    // Counts requests whose target matches exactly, leading slash included.
    std::size_t RequestsFor(const std::string& target) const
    {
        std::size_t n = 0;
        for (const RecordedRequest& request : m_server.Requests())
            n += request.target == target ? 1 : 0;
        return n;
    }
    // Returns every entry of the program folder in no particular order, not just pictures, so any
    // other file there would upset the tests that count saved frames.
    std::vector<std::filesystem::path> SavedFrames() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_world.program.Path()))
            files.push_back(entry.path());
        return files;
    }

    TestCameraServer m_server;
    ViewerWorld m_world;
    // Tiles whose worker thread cannot be created; empty unless a test fills it.
    std::set<int> m_failTiles;
    MessageRecorder m_messages;
};

TEST_F(ViewerTest, StartUpStartsTheSingleViewOnTheCurrentCamera)
{
    auto viewer = Open();
    EXPECT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    ASSERT_TRUE(CViewerDlgProbe::SingleWorker(*viewer));
    // The flag above is set by the start itself, but the picture has to be downloaded first, so it
    // is polled.
    EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    EXPECT_EQ(CViewerDlgProbe::Surface(*viewer)->Size(), CViewerDlgProbe::DrawingArea(*viewer).size());

    // Bottom bar: eight checkable buttons in bar order, named by their commands.
    const QList<QAction*> actions = CViewerDlgProbe::CommandBar(*viewer)->actions();
    // An assertion, because the loop below indexes the actions up to 7.
    ASSERT_EQ(actions.size(), 8);
    const int order[] = {kCmdContinue, kCmdPause, kCmdSingleView, kCmdLayout21, kCmdSnapshot, kCmdSaveEvery,
        kCmdCameraList, kCmdZoomBar};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(actions[i]->objectName(), QString::number(order[i]));
        EXPECT_TRUE(actions[i]->isCheckable());
    }
    // Each tooltip names its command and then its key.
    const auto tip
        = [](int name, const QString& key) { return LoadString(str::TipWithKey).arg(LoadString(name), key); };
    // Continue and pause share the space key, so both tooltips name it.
    EXPECT_EQ(ButtonOf(*viewer, kCmdContinue)->toolTip(), tip(str::Continue, LoadString(str::KeySpace)));
    EXPECT_EQ(ButtonOf(*viewer, kCmdPause)->toolTip(), tip(str::Pause, LoadString(str::KeySpace)));
    EXPECT_EQ(ButtonOf(*viewer, kCmdSnapshot)->toolTip(), tip(str::Snapshot, QStringLiteral("S")));
    EXPECT_EQ(ButtonOf(*viewer, kCmdSaveEvery)->toolTip(), tip(str::SaveSequence, QStringLiteral("R")));
    for (QToolBar* bar : {CViewerDlgProbe::CommandBar(*viewer), CViewerDlgProbe::ZoomBar(*viewer),
             CViewerDlgProbe::ScreenBar(*viewer)}) {
        for (const QAction* action : bar->actions())
            EXPECT_TRUE(action->toolTip().contains(QStringLiteral("(клавиша ")))
                << action->objectName().toStdString();
    }
    // The expected tooltips are built from the same string table as the shown ones, so a missing
    // string would be empty on both sides and still compare equal; this check catches that.
    EXPECT_FALSE(LoadString(str::SaveSequence).isEmpty());
    // Zoom in, zoom out and the four pan directions.
    EXPECT_EQ(CViewerDlgProbe::ZoomBar(*viewer)->actions().size(), 6);

    EXPECT_FALSE(CViewerDlgProbe::ZoomBar(*viewer)->isVisible());
    EXPECT_FALSE(CViewerDlgProbe::CameraList(*viewer)->isVisible());
    EXPECT_EQ(CViewerDlgProbe::CameraList(*viewer)->objectName(), QStringLiteral("1"));
    // The world has five records, but the list offers only the three cameras and leaves the groups
    // out.
    ASSERT_EQ(CViewerDlgProbe::CameraList(*viewer)->count(), 3);
    EXPECT_EQ(CViewerDlgProbe::CameraList(*viewer)->itemText(2), QStringLiteral("C3"));
    // List positions are not record numbers: the current record is 1, which is entry 0 here.
    EXPECT_EQ(CViewerDlgProbe::CameraList(*viewer)->currentIndex(), 0);
}

TEST_F(ViewerTest, EveryButtonOfBothBarsNamesItsCommandInItsTooltip)
{
    auto viewer = Open();
    // The names are written out instead of loaded from the string table, so a wrong or missing
    // table entry shows up as a difference.
    const std::vector<std::pair<int, const char16_t*>> expected{{kCmdContinue, u"Продолжить"},
        {kCmdPause, u"Пауза"}, {kCmdSingleView, u"Одна камера"}, {kCmdLayout21, u"Три камеры (2+1)"},
        {kCmdSnapshot, u"Снять кадр"}, {kCmdSaveEvery, u"Сохранить последовательность кадров"},
        {kCmdCameraList, u"Выбрать камеру"}, {kCmdZoomBar, u"Увеличение и сдвиг"}, {kCmdZoomIn, u"Увеличить"},
        {kCmdZoomOut, u"Уменьшить"}, {kCmdPanLeft, u"Сдвинуть влево"}, {kCmdPanUp, u"Сдвинуть вверх"},
        {kCmdPanRight, u"Сдвинуть вправо"}, {kCmdPanDown, u"Сдвинуть вниз"}};
    std::size_t seen = 0;
    for (QToolBar* bar : {CViewerDlgProbe::CommandBar(*viewer), CViewerDlgProbe::ZoomBar(*viewer)})
        for (QAction* action : bar->actions()) {
            const int command = action->objectName().toInt();
            const auto found = std::find_if(
                expected.begin(), expected.end(), [&](const auto& entry) { return entry.first == command; });
            // An assertion, because found is dereferenced below.
            ASSERT_NE(found, expected.end()) << command;
            // The name comes first; a key that runs the command may follow it.
            const QString name = QString::fromUtf16(found->second);
            EXPECT_TRUE(action->toolTip().startsWith(name))
                << command << ": " << action->toolTip().toStdString();
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            // A tooltip event sent straight to the button has the effect of a hover without the
            // hover delay, and since sendEvent() returns after delivery, the text can be read on
            // the next line.
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(button, &help);
            EXPECT_EQ(QToolTip::text(), action->toolTip()) << command << ": shown on a hover";
            QToolTip::hideText();
            ++seen;
        }
    // The lookup above catches a button that is not in the list; the equal count catches a listed
    // command that has no button.
    EXPECT_EQ(seen, expected.size());
}

TEST_F(ViewerTest, ButtonStatesAfterEachStart)
{
    auto viewer = Open();
    struct Expect {
        int command;
        bool pressed;
        bool enabled;
    };
    // Compares the pressed and the enabled state separately, and names the step and the command
    // when one differs.
    const auto check = [&](std::initializer_list<Expect> expected, const char* when) {
        for (const Expect& e : expected) {
            EXPECT_EQ(Pressed(*viewer, e.command), e.pressed) << when << ": pressed " << e.command;
            EXPECT_EQ(Enabled(*viewer, e.command), e.enabled) << when << ": enabled " << e.command;
        }
    };
    check({{kCmdContinue, true, true}, {kCmdPause, false, true}, {kCmdSingleView, true, true},
              {kCmdLayout21, false, true}, {kCmdSnapshot, false, true}, {kCmdSaveEvery, false, true},
              {kCmdCameraList, false, true}, {kCmdZoomBar, false, true}},
        "single view");

    // Shown bars and a pressed save-every button before the 2+1 start.
    viewer->RunCommand(kCmdZoomBar);
    // The list and the zoom bar are opened and save-every is pressed first, so that the 2+1 start
    // has something to hide and to lock.
    viewer->RunCommand(kCmdCameraList);
    viewer->RunCommand(kCmdSaveEvery);
    EXPECT_TRUE(CViewerDlgProbe::ZoomBar(*viewer)->isVisible());
    EXPECT_TRUE(CViewerDlgProbe::CameraList(*viewer)->isVisible());
    viewer->RunCommand(kCmdLayout21);
    // Save-every stays pressed but is disabled, while the list and zoom buttons are both released
    // and disabled.
    check({{kCmdContinue, true, true}, {kCmdPause, false, true}, {kCmdSingleView, false, true},
              {kCmdLayout21, true, true}, {kCmdSnapshot, false, true}, {kCmdSaveEvery, true, false},
              {kCmdCameraList, false, false}, {kCmdZoomBar, false, false}},
        "2+1");
    EXPECT_FALSE(CViewerDlgProbe::ZoomBar(*viewer)->isVisible());
    EXPECT_FALSE(CViewerDlgProbe::CameraList(*viewer)->isVisible());
    // The window's own flags are checked besides the widgets, since either could change without
    // the other.
    EXPECT_FALSE(CViewerDlgProbe::IsZoomBarShown(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsCameraListShown(*viewer));

    // Back in the single view the new worker does not save, and the button says so.
    viewer->RunCommand(kCmdSingleView);
    check({{kCmdContinue, true, true}, {kCmdPause, false, true}, {kCmdSingleView, true, true},
              {kCmdLayout21, false, true}, {kCmdSaveEvery, false, true}, {kCmdCameraList, false, true},
              {kCmdZoomBar, false, true}},
        "single view again");
    EXPECT_FALSE(CViewerDlgProbe::SingleWorker(*viewer)->m_bSaveEvery);
}

TEST_F(ViewerTest, TappingAButtonRunsItsCommandAndOnlyTheCommandSetsItsState)
{
    auto viewer = Open();
    QAction* zoomBar = ButtonOf(*viewer, kCmdZoomBar);
    // trigger() flips a checkable action before its command runs, so the state seen afterwards is
    // right only if the command sets it as well.
    zoomBar->trigger();
    EXPECT_TRUE(CViewerDlgProbe::IsZoomBarShown(*viewer));
    EXPECT_TRUE(zoomBar->isChecked());
    // Tapping the pressed single-view button changes nothing, so it stays pressed.
    QAction* single = ButtonOf(*viewer, kCmdSingleView);
    const auto worker = CViewerDlgProbe::SingleWorker(*viewer);
    // The flip alone would leave this button released although the single view is still shown; the
    // window has to press it again even when the command does nothing.
    single->trigger();
    EXPECT_TRUE(single->isChecked());
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer), worker);
    // The snapshot button never shows pressed.
    ButtonOf(*viewer, kCmdSnapshot)->trigger();
    EXPECT_FALSE(Pressed(*viewer, kCmdSnapshot));
    // Zoom-bar buttons drive the single view's worker.
    ButtonOf(*viewer, kCmdZoomIn)->trigger();
    ButtonOf(*viewer, kCmdZoomIn)->trigger();
    ButtonOf(*viewer, kCmdPanLeft)->trigger();
    ButtonOf(*viewer, kCmdPanDown)->trigger();
    // Each tap is a step of 10: two zooms make 0 + 10 + 10 = 20, one pan to the left adds 10 to X,
    // and one pan down takes 10 from Y.
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer)->m_nZoom, 20);
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer)->m_nPanX, 10);
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer)->m_nPanY, -10);
}

// The states the transition table is written in. A stopped layout is still the started one, only
// with its workers told to stop; NotStarted means neither layout is up.
enum class State { SingleRunning, SingleStopped, LayoutRunning, LayoutStopped, NotStarted };

const char* Name(State s)
{
    switch (s) {
    case State::SingleRunning:
        return "SingleRunning";
    case State::SingleStopped:
        return "SingleStopped";
    case State::LayoutRunning:
        return "LayoutRunning";
    case State::LayoutStopped:
        return "LayoutStopped";
    case State::NotStarted:
        return "NotStarted";
    }
    // Reached only by a value outside the enumeration; without a default case the compiler can
    // warn when a new state has no name.
    return "";
}

// Derives the state from the layout flags and the workers' stop requests, so a worker told to stop
// counts as stopped even while its thread is still finishing. A single view without a worker
// counts as stopped, and a layout counts as running as long as one tile's worker has not been told
// to stop. The single view is looked at first, so a window with both flags set would pass as
// single; CommandMovesBetweenStates checks for that separately.
State StateOf(const CViewerDlg& viewer)
{
    if (CViewerDlgProbe::IsSingleRunning(viewer))
        return CViewerDlgProbe::SingleWorker(viewer) && !CViewerDlgProbe::SingleWorker(viewer)->m_bStop
            ? State::SingleRunning
            : State::SingleStopped;
    if (CViewerDlgProbe::IsTwoPlusOneRunning(viewer)) {
        for (int tile = kTileTopLeft; tile <= kTileBottom; ++tile) {
            if (CViewerDlgProbe::TileWorker(viewer, tile)
                && !CViewerDlgProbe::TileWorker(viewer, tile)->m_bStop)
                return State::LayoutRunning;
        }
        return State::LayoutStopped;
    }
    return State::NotStarted;
}

// What continue and pause show after the command. Started means continue is pressed and pause is
// not, Paused the reverse, and Unchanged compares both with their state before the command.
enum class Buttons { Started, Paused, Unchanged };

// One row of the table: the state before, the command, the state after, whether the shown worker
// must be a different object, and what the two buttons show.
struct Transition {
    State from;
    int command;
    State to;
    bool newWorkers;
    Buttons buttons;
};

class TransitionTest : public ViewerTest, public ::testing::WithParamInterface<Transition> {
protected:
    // Brings a fresh viewer into the wanted state using only a failed start and commands. A layout
    // state first needs the 2+1 start and a stopped state needs a pause at the end, so
    // LayoutStopped takes both steps and SingleRunning none.
    std::unique_ptr<CViewerDlg> OpenIn(State state)
    {
        // The viewer starts the single view when it opens, so the only way to have nothing started
        // is to make that start fail.
        if (state == State::NotStarted)
            m_failTiles = {kTileSingle};
        auto viewer = Open();
        // Cleared at once so that the command under test can create threads. Continue from
        // NotStarted therefore stays there by the viewer's own rule and not because a thread
        // failed again.
        m_failTiles.clear();
        if (state == State::SingleStopped || state == State::LayoutStopped || state == State::LayoutRunning) {
            if (state != State::SingleStopped)
                viewer->RunCommand(kCmdLayout21);
            if (state != State::LayoutRunning)
                viewer->RunCommand(kCmdPause);
        }
        return viewer;
    }
};

// Picks one worker to compare before and after a command: the top left tile's for the 2+1 layout,
// otherwise the single view's.
std::shared_ptr<CToviThread> ShownWorker(const CViewerDlg& viewer)
{
    return CViewerDlgProbe::IsTwoPlusOneRunning(viewer) ? CViewerDlgProbe::TileWorker(viewer, kTileTopLeft)
                                                        : CViewerDlgProbe::SingleWorker(viewer);
}

TEST_P(TransitionTest, CommandMovesBetweenStates)
{
    const Transition& t = GetParam();
    auto viewer = OpenIn(t.from);
    ASSERT_EQ(StateOf(*viewer), t.from) << Name(t.from);
    // Holding the shared pointer keeps the old worker alive, so a new worker cannot be given the
    // same address and pass for the old one.
    const auto before = ShownWorker(*viewer);
    const bool continueBefore = Pressed(*viewer, kCmdContinue);
    const bool pauseBefore = Pressed(*viewer, kCmdPause);

    QElapsedTimer timer;
    timer.start();
    viewer->RunCommand(t.command);
    // Leaving a started layout waits for its workers before new ones start.
    if (t.from != State::NotStarted && t.newWorkers) {
        // RunCommand() returns only after the stop wait, so its whole length shows up here.
        // Starting from NotStarted has no such lower limit, because no started layout is being
        // left.
        EXPECT_GE(timer.elapsed(), kShortWaitMs);
    }

    EXPECT_EQ(StateOf(*viewer), t.to) << Name(t.to);
    // With nothing started there is no shown worker to make a claim about.
    if (t.to != State::NotStarted) {
        EXPECT_EQ(ShownWorker(*viewer) != before, t.newWorkers);
    }
    switch (t.buttons) {
    case Buttons::Started:
        EXPECT_TRUE(Pressed(*viewer, kCmdContinue));
        EXPECT_FALSE(Pressed(*viewer, kCmdPause));
        break;
    case Buttons::Paused:
        EXPECT_FALSE(Pressed(*viewer, kCmdContinue));
        EXPECT_TRUE(Pressed(*viewer, kCmdPause));
        break;
    case Buttons::Unchanged:
        EXPECT_EQ(Pressed(*viewer, kCmdContinue), continueBefore);
        EXPECT_EQ(Pressed(*viewer, kCmdPause), pauseBefore);
        break;
    }
    // At most one layout is started once an operation has finished.
    EXPECT_FALSE(CViewerDlgProbe::IsSingleRunning(*viewer) && CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    // A layout left behind has all its workers told to stop.
    if (t.to == State::LayoutRunning || t.to == State::LayoutStopped) {
        // Told to stop or already ended both count. The second covers a worker that had no thread
        // to stop, as after a failed start.
        if (const auto single = CViewerDlgProbe::SingleWorker(*viewer)) {
            EXPECT_TRUE(single->m_bStop || single->IsEnded());
        }
    }
}

// Short names, so that a row of the table fits on one line.
constexpr State SR = State::SingleRunning, SS = State::SingleStopped, LR = State::LayoutRunning,
                LS = State::LayoutStopped, NS = State::NotStarted;

// Each of the five states meets each of the four commands once. Continue on a started layout
// always brings new workers, asking for the layout already up changes nothing even when it is
// paused, and going to the other layout always starts it unpaused. From NotStarted, continue does
// nothing, pause only presses its button, and either layout command starts that layout.
INSTANTIATE_TEST_SUITE_P(Table, TransitionTest,
    ::testing::Values(Transition{SR, kCmdContinue, SR, true, Buttons::Started},
        Transition{SR, kCmdPause, SS, false, Buttons::Paused},
        Transition{SR, kCmdSingleView, SR, false, Buttons::Unchanged},
        Transition{SR, kCmdLayout21, LR, true, Buttons::Started},
        Transition{SS, kCmdContinue, SR, true, Buttons::Started},
        Transition{SS, kCmdPause, SS, false, Buttons::Paused},
        Transition{SS, kCmdSingleView, SS, false, Buttons::Unchanged},
        Transition{SS, kCmdLayout21, LR, true, Buttons::Started},
        Transition{LR, kCmdContinue, LR, true, Buttons::Started},
        Transition{LR, kCmdPause, LS, false, Buttons::Paused},
        Transition{LR, kCmdSingleView, SR, true, Buttons::Started},
        Transition{LR, kCmdLayout21, LR, false, Buttons::Unchanged},
        Transition{LS, kCmdContinue, LR, true, Buttons::Started},
        Transition{LS, kCmdPause, LS, false, Buttons::Paused},
        Transition{LS, kCmdSingleView, SR, true, Buttons::Started},
        Transition{LS, kCmdLayout21, LS, false, Buttons::Unchanged},
        Transition{NS, kCmdContinue, NS, false, Buttons::Unchanged},
        Transition{NS, kCmdPause, NS, false, Buttons::Paused},
        Transition{NS, kCmdSingleView, SR, true, Buttons::Started},
        Transition{NS, kCmdLayout21, LR, true, Buttons::Started}),
    [](const ::testing::TestParamInfo<Transition>& param) {
        // The state's name and the command's number together are unique, as the framework requires
        // of test names; a readable name for the state shows at once which row failed.
        return std::string(Name(param.param.from)) + "_" + std::to_string(param.param.command);
    });

TEST_F(ViewerTest, ContinueWithTheListShownSwitchesToThePickedCamera)
{
    auto viewer = Open();
    // Zoomed first, so that the zoom of 0 below proves that the new camera starts unzoomed.
    viewer->RunCommand(kCmdZoomIn);
    viewer->RunCommand(kCmdCameraList);
    CViewerDlgProbe::CameraList(*viewer)->setCurrentIndex(2); // C3, record 4
    viewer->RunCommand(kCmdContinue);
    // The viewer writes the pick into the world as a record number, so entry 2 of the list becomes
    // 4.
    EXPECT_EQ(m_world.current, 4);
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer)->m_nZoom, 0);
    EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kBlue); }));
    EXPECT_TRUE(WaitUntil([&] { return RequestsFor("/3.jpg") > 0; }));
    viewer->done(IDCANCEL);
    // The window is destroyed before the last check, to show that the pick does not depend on it.
    viewer.reset();
    // The pick stays with the tree window.
    EXPECT_EQ(m_world.current, 4);
}

TEST_F(ViewerTest, TitleNamesTheProgramAndTheCamerasShown)
{
    struct TitleCase {
        const char* what;
        // Record numbers in tile order. 99 has no record, so {4, 99, 2} gives the title C3, C2
        // with no gap for the middle tile.
        std::array<std::int32_t, 3> layout;
        std::vector<int> commands; // run after the start-up; -1 picks C3 in the camera list
        const char* title;
    };
    const std::vector<TitleCase> cases{
        {"start-up", {1, 2, 4}, {}, "Tovi+ — C1"},
        {"2+1", {1, 2, 4}, {kCmdLayout21}, "Tovi+ — C1, C2, C3"},
        {"2+1 without a record", {4, 99, 2}, {kCmdLayout21}, "Tovi+ — C3, C2"},
        {"back to the single view", {1, 2, 4}, {kCmdLayout21, kCmdSingleView}, "Tovi+ — C1"},
        {"camera picked in the list", {1, 2, 4}, {kCmdCameraList, -1, kCmdContinue}, "Tovi+ — C3"},
    };
    for (const TitleCase& c : cases) {
        // Set again for each case, since picking a camera in the list changes the current record.
        m_world.current = 1;
        m_world.layout = c.layout;
        auto viewer = Open();
        for (const int command : c.commands) {
            // The entry can be picked only after the list was opened, and continue must follow for
            // the pick to take effect, hence the order of the commands in that case.
            if (command == -1)
                CViewerDlgProbe::CameraList(*viewer)->setCurrentIndex(2);
            else
                viewer->RunCommand(command);
        }
        EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8(c.title)) << c.what;
        viewer->done(IDCANCEL);
    }
}

TEST_F(ViewerTest, TheLastOfABurstOfChangesReachesTheWindow)
{
    // Repaints wait for the screen's next refresh; what changed meanwhile must still be shown.
    auto viewer = Open();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    // Held here, so that the wait below watches this worker whatever the viewer does with its own
    // pointer.
    const std::shared_ptr<CToviThread> worker = CViewerDlgProbe::SingleWorker(*viewer);
    viewer->RunCommand(kCmdPause);
    ASSERT_TRUE(WaitUntil([&] { return worker->IsEnded(); })) << "nothing else draws from here on";
    // The pixels are read straight from the backing store. grab() would paint the window afresh
    // and so hide a repaint that never came.
    auto* shown = dynamic_cast<QImage*>(viewer->backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr) << "a raster backing store";
    DrawingSurface& surface = *CViewerDlgProbe::Surface(*viewer);
    const QRect tile = TileRect(kTileSingle, surface.Size());
    // A point close to the tile's corner, where the status mark is drawn.
    const QPoint mark = tile.topLeft() + QPoint(6, 6);
    for (int round = 0; round < 3; ++round) {
        // Odd steps draw green, so the last of the 40, step 39, leaves green. The early marks of a
        // burst may be merged, but the final one has to arrive.
        for (int i = 0; i < 40; ++i)
            surface.DrawStatusMark(tile, i % 2 ? QColor(0, 255, 0) : QColor(255, 0, 0));
        const QColor last(0, 255, 0);
        EXPECT_TRUE(WaitUntil([&] { return shown->pixelColor(mark * shown->devicePixelRatio()) == last; }))
            << "round " << round;
        // A lone change after the burst must get through as well. Ending on red also makes the
        // next round's green a real change, not one left over from this round.
        surface.DrawStatusMark(tile, QColor(255, 0, 0));
        EXPECT_TRUE(WaitUntil(
            [&] { return shown->pixelColor(mark * shown->devicePixelRatio()) == QColor(255, 0, 0); }));
    }
}

TEST_F(ViewerTest, AStatusMarkDoesNotHoldBackThePictureThatFollowsIt)
{
    auto viewer = Open();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    const std::shared_ptr<CToviThread> worker = CViewerDlgProbe::SingleWorker(*viewer);
    viewer->RunCommand(kCmdPause);
    ASSERT_TRUE(WaitUntil([&] { return worker->IsEnded(); })) << "nothing else draws from here on";
    // Long enough that no held repaint can come during the test, and waited out so both clocks
    // have run out. Should the window ever get a new surface meanwhile, wait again on that one.
    std::shared_ptr<DrawingSurface> held;
    // held is null at first, so the body runs at least once. A pass that ends with the same
    // surface it began with ends the loop; a new surface gets the long interval and the idle time
    // again, five times at most.
    for (int attempt = 0; attempt < 5 && held != CViewerDlgProbe::Surface(*viewer); ++attempt) {
        held = CViewerDlgProbe::Surface(*viewer);
        held->SetRefreshInterval(std::chrono::milliseconds(300));
        QElapsedTimer idle;
        idle.start();
        // 400 ms is longer than the 300 ms interval just set, so a repaint held back from earlier
        // has come out by then.
        while (idle.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(held, CViewerDlgProbe::Surface(*viewer)) << "the window's size settled";
    DrawingSurface& surface = *held;
    auto* shown = dynamic_cast<QImage*>(viewer->backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr) << "a raster backing store";
    const QRect tile = TileRect(kTileSingle, surface.Size());
    // A download: its green mark (repainted at once), then its picture a moment later.
    surface.DrawStatusMark(tile, QColor(0, 255, 0));
    // Lets the mark's own repaint happen now, so that the picture below arrives while the mark's
    // interval is still running.
    QApplication::processEvents();
    const QColor blue(20, 40, 230);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(blue);
    surface.StretchCopy(picture, QRectF(picture.rect()), tile, tile, surface.AddWatch());
    // One pass of the event loop without WaitUntil is the point here: a picture held back for the
    // 300 ms interval would not be in the window yet, and polling would hide the delay.
    QApplication::processEvents();
    // The mark sits in the corner, so the centre can turn blue only through the picture.
    const QPoint centre = tile.center() * shown->devicePixelRatio();
    EXPECT_TRUE(SameColour(shown->pixelColor(centre), blue))
        << "shown without waiting for the mark's interval";
}

TEST_F(ViewerTest, TitleWithoutAnyCameraIsTheProgramsName)
{
    // There is no record 42, so no camera name and no dash follow the program's name.
    m_world.current = 42;
    auto viewer = Open();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+"));
}

TEST_F(ViewerTest, ZoomBarHasItsOwnBackgroundOverThePicture)
{
    auto viewer = Open();
    // The red picture has to be there first, or the bar would be tested over an empty tile.
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    viewer->RunCommand(kCmdZoomBar);
    ASSERT_TRUE(CViewerDlgProbe::ZoomBar(*viewer)->isVisible());
    QApplication::processEvents();
    const QImage shown = viewer->grab().toImage();
    const QColor background = CViewerDlgProbe::ZoomBar(*viewer)->palette().color(QPalette::Window);
    // Were the bar's background close to the picture's red, the samples below could not tell the
    // two apart.
    ASSERT_FALSE(SameColour(background, kRed));
    // Beyond its last button the bar shows its own background, not the picture under it.
    const QRect bar = CViewerDlgProbe::ZoomBar(*viewer)->geometry();
    QAction* last = CViewerDlgProbe::ZoomBar(*viewer)->actions().last();
    // This edge is measured inside the bar, whereas the grabbed image covers the whole window, so
    // the bar's left edge is added when a pixel is looked up.
    const int buttonsEnd = CViewerDlgProbe::ZoomBar(*viewer)->widgetForAction(last)->geometry().right();
    // The image is in device pixels: at a ratio of 2, window position 100 is pixel 200.
    const double ratio = shown.devicePixelRatio();
    for (const int x : {buttonsEnd + 8, (buttonsEnd + bar.right()) / 2, bar.right() - 8}) {
        ASSERT_LT(x, bar.right());
        const QPoint at(
            static_cast<int>((bar.left() + x) * ratio), static_cast<int>(bar.center().y() * ratio));
        EXPECT_TRUE(SameColour(shown.pixelColor(at), background, 8))
            << x << " " << shown.pixelColor(at).name().toStdString();
    }
}

TEST_F(ViewerTest, ContinueWithTheListHiddenRestartsTheSameCamera)
{
    auto viewer = Open();
    viewer->RunCommand(kCmdCameraList);
    // Picked while the list is open, then the list is closed without continue, which has to leave
    // the pick without effect.
    CViewerDlgProbe::CameraList(*viewer)->setCurrentIndex(1); // C2
    viewer->RunCommand(kCmdCameraList);                       // hidden again
    const auto before = CViewerDlgProbe::SingleWorker(*viewer);
    viewer->RunCommand(kCmdContinue);
    // The camera stays the same, but continue still replaces the worker.
    EXPECT_NE(CViewerDlgProbe::SingleWorker(*viewer), before);
    EXPECT_EQ(m_world.current, 1);
    EXPECT_TRUE(WaitUntil([&] { return RequestsFor("/1.jpg") > 0; }));
    // C2 was selected for a moment but never continued with, so its picture must not have been
    // asked for.
    EXPECT_EQ(RequestsFor("/2.jpg"), 0u);
}

TEST_F(ViewerTest, PauseThenSingleViewDoesNothingThenLayoutStarts)
{
    auto viewer = Open();
    viewer->RunCommand(kCmdPause);
    const auto paused = CViewerDlgProbe::SingleWorker(*viewer);
    // The single view is already up, so this neither resumes it nor replaces its worker, and pause
    // stays pressed.
    viewer->RunCommand(kCmdSingleView);
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer), paused);
    EXPECT_TRUE(Pressed(*viewer, kCmdPause));
    viewer->RunCommand(kCmdLayout21);
    EXPECT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    EXPECT_TRUE(paused->m_bStop);
    // The pause belonged to the layout left behind; the new one starts running with its buttons
    // reset.
    EXPECT_TRUE(Pressed(*viewer, kCmdContinue));
    EXPECT_FALSE(Pressed(*viewer, kCmdPause));
    for (auto [tile, colour] : {std::pair{kTileTopLeft, kRed}, {kTileTopRight, kGreen}, {kTileBottom, kBlue}})
        EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, tile), colour); })) << tile;
}

TEST_F(ViewerTest, ThreadCreationFailingAtTileThreeLeavesTileTwoRunning)
{
    // The tiles start in the order top left, top right, bottom, so this failure comes with one
    // tile running and one still to come.
    m_failTiles = {kTileTopRight};
    auto viewer = Open();
    viewer->RunCommand(kCmdLayout21);
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, QStringLiteral("Ошибка создания потока!"));
    EXPECT_EQ(m_messages.Shown()[0].type, MB_OK);
    EXPECT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    ASSERT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileTopLeft));
    EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, kTileTopLeft)->IsEnded());
    // The failed tile keeps a worker object that reads as ended, while the bottom tile was never
    // reached and has none.
    EXPECT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileTopRight)->IsEnded());
    EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, kTileBottom));
    EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileTopLeft), kRed); }));
    // A tile that was never started stays black.
    EXPECT_TRUE(SameColour(TileCentre(*viewer, kTileBottom), Qt::black));
}

TEST_F(ViewerTest, SingleViewThatCannotStartStaysNotStartedUntilALaterStart)
{
    m_failTiles = {kTileSingle};
    auto viewer = Open();
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].type, MB_OK);
    EXPECT_FALSE(CViewerDlgProbe::IsSingleRunning(*viewer));
    // The thread would still fail here, so the message count of 1 at the end also shows that
    // continue did not even try: an attempt would have brought a second message.
    viewer->RunCommand(kCmdContinue);
    EXPECT_FALSE(CViewerDlgProbe::IsSingleRunning(*viewer));
    // From here on threads can be created again, and the single-view command, unlike continue,
    // starts a view that is not up.
    m_failTiles.clear();
    viewer->RunCommand(kCmdSingleView);
    EXPECT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_EQ(m_messages.Shown().size(), 1u);
}

TEST_F(ViewerTest, IndexesWithoutARecordStartNoWorker)
{
    // The records run from 0 to 4, so neither 9 here nor 12 in the middle of the layout refers to
    // one.
    m_world.current = 9;
    m_world.layout = {1, 12, 4};
    auto viewer = Open();
    // Unlike a failed thread, a missing record is no error: the view counts as started, has no
    // worker and shows no message.
    EXPECT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::SingleWorker(*viewer));
    viewer->RunCommand(kCmdZoomIn); // nothing to zoom: no crash
    viewer->RunCommand(kCmdLayout21);
    EXPECT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    EXPECT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileTopLeft));
    EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, kTileTopRight));
    // The tile after the gap still starts, whereas a failed thread creation ends the start at that
    // tile.
    EXPECT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileBottom));
    EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileBottom), kBlue); }));
    EXPECT_TRUE(SameColour(TileCentre(*viewer, kTileTopRight), Qt::black));
    EXPECT_TRUE(m_messages.Shown().empty());
}

// Saved frames: a fixed clock names them.
class SnapshotTest : public ViewerTest {
protected:
    // Opens the viewer with a clock that stands still except for the milliseconds, which count up
    // from 100 with every call. Names without milliseconds can therefore be foretold exactly,
    // while frames saved in a row by a running view get different names.
    std::unique_ptr<CViewerDlg> OpenWithClock()
    {
        ViewerEnvironment env = Env();
        env.capture.clock = [this] {
            LocalTime t{2007, 1, 13, 14, 5, 9, 0};
            t.milliseconds = static_cast<unsigned>(m_tick++);
            return t;
        };
        return OpenViewer(m_world, std::move(env));
    }
    // Atomic, because worker threads can ask for the time as well.
    std::atomic<int> m_tick{100};
};

TEST_F(SnapshotTest, RunningViewSavesTheNextFrameWithMilliseconds)
{
    auto viewer = OpenWithClock();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    viewer->RunCommand(kCmdSnapshot);
    // The command only sets this flag; the worker clears it when it deals with the next frame, so
    // the file is looked for after that.
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::SingleWorker(*viewer)->m_bSaveNext; }));
    const auto files = SavedFrames();
    ASSERT_EQ(files.size(), 1u);
    // Numbers are joined without leading zeros: 14, 5, 9 becomes 14-5-9, and 2007, 1, 13 becomes
    // 2007113. The part after the seconds is the count from the clock, so only its being digits is
    // checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^C1_14-5-9-\\d+_2007113\\.jpg$"))
                    .match(QString::fromStdString(files[0].filename().string()))
                    .hasMatch())
        << files[0];
    const std::string body = FlatJpeg(kRed);
    // The file must hold the very bytes the server sent, not a picture encoded again.
    EXPECT_EQ(ReadBytes(files[0]), std::vector<std::uint8_t>(body.begin(), body.end()));
}

TEST_F(SnapshotTest, PausedViewSavesTheShownFrameAtOnceAndASecondTryIsReported)
{
    auto viewer = OpenWithClock();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    viewer->RunCommand(kCmdPause);
    // Only once the worker has ended is the view really at rest, with no further download to
    // change the frame being saved.
    ASSERT_TRUE(WaitUntil([&] { return CViewerDlgProbe::SingleWorker(*viewer)->IsEnded(); }));
    viewer->RunCommand(kCmdSnapshot);
    // A snapshot of a paused view has no milliseconds in its name. It is also saved before the
    // command returns, so no polling is needed.
    const auto saved = m_world.program / "C1_14-5-9_2007113.jpg";
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(m_messages.Shown().empty());

    viewer->RunCommand(kCmdSnapshot); // the temporary file is gone now
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].type, MB_ICONHAND);
    EXPECT_EQ(m_messages.Shown()[0].text, QStringLiteral("Кадр не сохранён: нет загруженного кадра."));
    // The failed second try must not leave another file behind.
    EXPECT_EQ(SavedFrames().size(), 1u);
}

TEST_F(SnapshotTest, PausedSnapshotOntoATakenNameIsReportedAndKeepsTheOldFile)
{
    // Exactly the name a paused snapshot gets from the fixed clock, so the two are bound to meet.
    const auto taken = m_world.program / "C1_14-5-9_2007113.jpg";
    WriteBytes(taken, {'o', 'l', 'd'});
    auto viewer = OpenWithClock();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    viewer->RunCommand(kCmdPause);
    ASSERT_TRUE(WaitUntil([&] { return CViewerDlgProbe::SingleWorker(*viewer)->IsEnded(); }));
    viewer->RunCommand(kCmdSnapshot);
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].type, MB_ICONHAND);
    EXPECT_EQ(m_messages.Shown()[0].text, QStringLiteral("Кадр не сохранён: файл с таким именем уже есть."));
    // A message alone is not enough; the three old bytes must still be there.
    EXPECT_EQ(ReadBytes(taken), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST_F(SnapshotTest, InTheLayoutSavesTheSingleViewsLastFrameUnderTheCurrentCamera)
{
    auto viewer = OpenWithClock();
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    // Taken before the switch, because the test has to wait for this worker to end while the 2+1
    // layout is already up.
    const auto single = CViewerDlgProbe::SingleWorker(*viewer);
    viewer->RunCommand(kCmdLayout21);
    ASSERT_TRUE(WaitUntil([&] { return single->IsEnded(); }));
    viewer->RunCommand(kCmdSnapshot);
    // The name has no milliseconds, as for a paused view: the frame comes from the ended single
    // worker, and C1 is the camera of the current record.
    EXPECT_TRUE(std::filesystem::exists(m_world.program / "C1_14-5-9_2007113.jpg"));
    // None of the tiles' workers may be asked to save a frame in its place.
    for (int tile = kTileTopLeft; tile <= kTileBottom; ++tile)
        EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, tile)->m_bSaveNext);
}

TEST_F(SnapshotTest, SaveEveryFrameRunsUntilSwitchedOff)
{
    auto viewer = OpenWithClock();
    viewer->RunCommand(kCmdSaveEvery);
    EXPECT_TRUE(Pressed(*viewer, kCmdSaveEvery));
    EXPECT_TRUE(CViewerDlgProbe::SingleWorker(*viewer)->m_bSaveEvery);
    // Three files show that saving repeats and is not a single snapshot. They can stand side by
    // side because the clock's milliseconds differ each time.
    ASSERT_TRUE(WaitUntil([&] { return SavedFrames().size() >= 3; }));
    viewer->RunCommand(kCmdSaveEvery);
    EXPECT_FALSE(Pressed(*viewer, kCmdSaveEvery));
    EXPECT_FALSE(CViewerDlgProbe::SingleWorker(*viewer)->m_bSaveEvery);
}

TEST_F(ViewerTest, ClosingKeepsAWorkerInsideADownloadUntilItsThreadEnds)
{
    // The picture trickles in, so the worker is inside a download when the viewer goes.
    ScriptedAnswer slow = ScriptedAnswer::Ok(FlatJpeg(kGreen));
    // Pieces of 64 bytes, 40 ms apart: each 640 bytes of the picture take about 400 ms, far more
    // than the short stop wait.
    slow.pieceSize = 64;
    slow.pieceDelay = std::chrono::milliseconds(40);
    m_server.Serve("/1.jpg", slow);
    auto viewer = Open();
    // Once the request has arrived the answer is trickling out, so closing now catches the worker
    // in the middle of it.
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::milliseconds(20000)));
    // A weak pointer, so that the test does not itself keep the worker alive and spoil the check
    // of who does.
    const std::weak_ptr<CToviThread> worker = CViewerDlgProbe::SingleWorker(*viewer);
    const auto surface = CViewerDlgProbe::Surface(*viewer);
    viewer->close();
    viewer.reset();
    // The surface outlives the window through the shared pointer above, and being detached it no
    // longer draws to a window that is gone.
    EXPECT_TRUE(DrawingSurfaceProbe::IsDetached(*surface));
    ASSERT_FALSE(worker.expired());
    EXPECT_FALSE(worker.lock()->IsEnded());
    // With the viewer destroyed, this owner is what holds the worker until its thread is over.
    EXPECT_GE(WorkerOwner::Instance().Count(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return WorkerOwner::Instance().Count() == 0; }, 10000));
    const auto ended = worker.lock();
    // When the count reaches 0 the worker may already be freed, leaving a null pointer, or still
    // exist for a moment; in that case it must have ended.
    EXPECT_TRUE(!ended || ended->IsEnded());
}

TEST_F(ViewerTest, OpensMaximized)
{
    CViewerDlg viewer(m_world.Owner(), nullptr, Env());
    // The window is never shown here, so the state comes from the constructor alone.
    EXPECT_TRUE(viewer.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(ViewerTest, CloseRequestDuringAStopWaitClosesAfterTheStartHasFinished)
{
    auto viewer = OpenViewer(m_world, m_world.Env(300));
    // 50 ms falls well inside the 300 ms stop wait of the command below. The event is posted, so
    // it arrives through the event loop that runs during the wait, and Qt deletes it after
    // delivery.
    QTimer::singleShot(50, viewer.get(), [&] { QCoreApplication::postEvent(viewer.get(), new QCloseEvent); });
    viewer->RunCommand(kCmdLayout21);
    // The start ran to its end instead of into a window already shut down.
    EXPECT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    // The request is held, not lost: the window is still open when the command returns and closes
    // once the event loop runs again.
    EXPECT_TRUE(viewer->isVisible());
    ASSERT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileBottom));
    EXPECT_TRUE(WaitUntil([&] { return !viewer->isVisible(); }));
    // Closing has to stop the workers that the start had only just created.
    for (int tile = kTileTopLeft; tile <= kTileBottom; ++tile)
        EXPECT_TRUE(CViewerDlgProbe::TileWorker(*viewer, tile)->m_bStop);
    EXPECT_TRUE(DrawingSurfaceProbe::IsDetached(*CViewerDlgProbe::Surface(*viewer)));
}

TEST_F(ViewerTest, TimersRunWhileAStopWaitBlocksInput)
{
    auto viewer = OpenViewer(m_world, m_world.Env(300));
    bool fired = false;
    QTimer::singleShot(50, viewer.get(), [&] { fired = true; });
    viewer->RunCommand(kCmdContinue);
    // The 50 ms timer can have fired by now only if the 300 ms wait inside the command kept the
    // event loop running.
    EXPECT_TRUE(fired);
}

TEST_F(ViewerTest, GroupRecordAtTheCurrentIndexGetsAWorkerOnItsOwnAddress)
{
    // A group's address is empty, so its worker finds the URL unusable, says so once and ends.
    struct Shown {
        std::mutex mutex;
        std::vector<QString> texts;
    };
    // Shared with the prompt's callback, which may be called from a worker thread, so the texts
    // stay valid for as long as either side needs them.
    auto shown = std::make_shared<Shown>();
    ViewerEnvironment env = Env();
    // Takes the place of the message box: it notes the text and reports the box as closed straight
    // away, so the worker does not wait for a user.
    env.capture.prompt = std::make_shared<WorkerPrompt>(
        [shown](QPointer<QWidget>, const QString& text, int, std::function<void()> closed) {
            {
                std::lock_guard lock(shown->mutex);
                shown->texts.push_back(text);
            }
            // Called after the inner block has released the mutex, so whatever the callback does
            // cannot block on it.
            closed();
        });
    // Record 0 is the first group.
    m_world.current = 0;
    auto viewer = OpenViewer(m_world, std::move(env));
    ASSERT_TRUE(CViewerDlgProbe::SingleWorker(*viewer));
    EXPECT_TRUE(WaitUntil([&] { return CViewerDlgProbe::SingleWorker(*viewer)->IsEnded(); }));
    std::lock_guard lock(shown->mutex);
    EXPECT_EQ(shown->texts.size(), 1u);
    // With no usable address, nothing may reach the server, not even a failed request.
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(ViewerTest, ClosingTakesTheRealStopWait)
{
    // The viewer's real wait instead of the shortened one, so this test takes at least that long.
    auto viewer = OpenViewer(m_world, m_world.Env(kStopWaitMs));
    // Pausing already tells the worker to stop, yet closing must still take the full wait.
    viewer->RunCommand(kCmdPause);
    QElapsedTimer timer;
    timer.start();
    viewer->close();
    EXPECT_GE(timer.elapsed(), kStopWaitMs);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(CViewerDlgProbe::SingleWorker(*viewer)->m_bStop);
}

} // namespace
} // namespace tovi::test
