// The stop wait: input that arrives during it is dropped, never stored up and replayed; a close
// or an end asked for during it is carried out as soon as it is over; the busy cursor shows.
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/DrawingSurfaceProbe.h"
#include "tests/support/UiEvents.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/ZoomPan.h"

namespace tovi::test {
namespace {

const QColor kRed(220, 30, 30), kBlue(30, 30, 220);
constexpr int kWaitMs = 300;

enum class Delivery { Sent, Posted };

/// Taps and keys as the user makes them while the window waits: sent at once, or posted and
/// delivered by the event loop (as the window system's input is).
class Burst final {
public:
    Burst(CViewerDlg& viewer, Delivery delivery)
        : m_viewer(viewer)
        , m_delivery(delivery)
    {
    }

    void Tap(int command)
    {
        QWidget* button = ButtonWidget(command);
        if (!button)
            return;
        const QPointF local(button->rect().center());
        const QPointF global(button->mapToGlobal(local.toPoint()));
        Deliver(button,
            new QMouseEvent(
                QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        Deliver(button,
            new QMouseEvent(
                QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    void Key(int key)
    {
        Deliver(&m_viewer, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        Deliver(&m_viewer, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
    /// Every button of both bars, rounds times over, and the keys that would act on the window.
    void All(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            for (int command : {kCmdContinue, kCmdPause, kCmdLayout21, kCmdSingleView, kCmdSnapshot,
                     kCmdSaveEvery, kCmdCameraList, kCmdZoomBar, kCmdZoomIn})
                Tap(command);
            Key(Qt::Key_Space);
            Key(Qt::Key_Escape);
        }
        if (m_delivery == Delivery::Posted)
            QCoreApplication::sendPostedEvents();
    }

    QWidget* ButtonWidget(int command) const
    {
        for (QToolBar* bar : {CViewerDlgProbe::CommandBar(m_viewer), CViewerDlgProbe::ZoomBar(m_viewer)}) {
            if (auto* button = bar->findChild<QToolButton*>(QString::number(command)))
                return button;
        }
        return nullptr;
    }

private:
    void Deliver(QWidget* target, QEvent* event)
    {
        if (m_delivery == Delivery::Posted) {
            QCoreApplication::postEvent(target, event);
            return;
        }
        QCoreApplication::sendEvent(target, event);
        delete event;
    }

    CViewerDlg& m_viewer;
    Delivery m_delivery;
};

/// Two cameras on one loopback server; every stop wait of the viewer is counted and the first
/// one runs a step of the test from inside.
class StopWaitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Serve("/1.jpg", ScriptedAnswer::Ok(FlatJpeg(kRed)));
        m_server.Serve("/3.jpg", ScriptedAnswer::Ok(FlatJpeg(kBlue)));
        m_world.AddCamera(u"C1", m_server.Address(), u"1.jpg");
        m_world.AddCamera(u"C3", m_server.Address(), u"3.jpg");
        m_world.current = 0;
        m_world.layout = {0, 1, 0};
    }

    std::unique_ptr<CViewerDlg> Open(std::function<void(CViewerDlg&)> during)
    {
        ViewerEnvironment env = m_world.Env(kWaitMs);
        env.stopWaitStarted = [this, during = std::move(during)] {
            if (!m_bArmed)
                return;
            ++m_waits;
            if (m_waits == 1 && during)
                during(*m_viewer);
        };
        auto viewer = OpenViewer(m_world, std::move(env));
        m_viewer = viewer.get();
        return viewer;
    }

    TestCameraServer m_server;
    ViewerWorld m_world;
    MessageRecorder m_messages;
    /// From now on the waits count: the window has settled at its size, so no restart of its own
    /// for a new size comes between.
    void Arm()
    {
        ASSERT_TRUE(WaitUntil([&] {
            return !CViewerDlgProbe::IsWaiting(*m_viewer) && CViewerDlgProbe::Surface(*m_viewer)
                && CViewerDlgProbe::Surface(*m_viewer)->Size()
                == CViewerDlgProbe::DrawingArea(*m_viewer).size();
        }));
        m_bArmed = true;
    }

    CViewerDlg* m_viewer = nullptr;
    bool m_bArmed = false;
    int m_waits = 0;
};

class BurstTest : public StopWaitFixture, public ::testing::WithParamInterface<Delivery> { };

TEST_P(BurstTest, BurstDuringAWaitIsDroppedAndOnlyLaterTapsRun)
{
    auto viewer = Open([&](CViewerDlg& v) { Burst(v, GetParam()).All(20); });
    ASSERT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), kRed); }));
    Arm();
    viewer->RunCommand(kCmdContinue);
    EXPECT_EQ(m_waits, 1) << "no tap of the burst ran a command";
    const auto worker = CViewerDlgProbe::SingleWorker(*viewer);
    ASSERT_TRUE(worker);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_waits, 1) << "nothing of the burst comes afterwards either";
    EXPECT_TRUE(viewer->isVisible()) << "Escape in the burst was dropped too";
    EXPECT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsZoomBarShown(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsCameraListShown(*viewer));
    EXPECT_TRUE(Pressed(*viewer, kCmdContinue));
    EXPECT_FALSE(Pressed(*viewer, kCmdPause));
    EXPECT_FALSE(Pressed(*viewer, kCmdSaveEvery));
    EXPECT_FALSE(worker->m_bStop);
    EXPECT_EQ(worker->m_nZoom, 0);

    // What the user taps after the wait runs, once per tap.
    Burst after(*viewer, Delivery::Sent);
    after.Tap(kCmdPause);
    EXPECT_TRUE(worker->m_bStop);
    EXPECT_TRUE(Pressed(*viewer, kCmdPause));
    after.Tap(kCmdZoomBar);
    EXPECT_TRUE(CViewerDlgProbe::IsZoomBarShown(*viewer));
    after.Tap(kCmdContinue);
    EXPECT_EQ(m_waits, 2);
    EXPECT_NE(CViewerDlgProbe::SingleWorker(*viewer), worker);
    EXPECT_TRUE(CViewerDlgProbe::IsZoomBarShown(*viewer));
    EXPECT_TRUE(m_messages.Shown().empty());
    viewer->done(IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, BurstTest, ::testing::Values(Delivery::Sent, Delivery::Posted),
    [](const auto& test) { return std::string(test.param == Delivery::Sent ? "Sent" : "Posted"); });

enum class End { CloseRequest, EndOfRun };

struct EndCase {
    const char* name;
    End end;
    Delivery delivery;
};

void AskToEnd(CViewerDlg& viewer, End end)
{
    if (end == End::CloseRequest) {
        QCloseEvent close;
        QCoreApplication::sendEvent(&viewer, &close);
    } else {
        viewer.reject(); // as the tree window ends the dialogs above it
    }
}

class HeldEndTest : public StopWaitFixture, public ::testing::WithParamInterface<EndCase> { };

TEST_P(HeldEndTest, EndAskedForDuringABurstComesRightAfterTheWait)
{
    const EndCase& c = GetParam();
    auto viewer = Open([&](CViewerDlg& v) {
        Burst burst(v, c.delivery);
        burst.All(10);
        AskToEnd(v, c.end);
        burst.All(10);
    });
    Arm();
    viewer->RunCommand(kCmdLayout21);
    // The start ran to its end instead of into a window already shut down...
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
    ASSERT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileTopLeft));
    ASSERT_TRUE(CViewerDlgProbe::TileWorker(*viewer, kTileTopRight));
    // ...and the end goes ahead of a tap that comes after the wait.
    Burst(*viewer, Delivery::Posted).Tap(kCmdContinue);
    EXPECT_TRUE(WaitUntil([&] { return !viewer->isVisible(); }));
    EXPECT_EQ(m_waits, 2) << "the start's wait and the end's own, nothing in between";
    EXPECT_TRUE(DrawingSurfaceProbe::IsDetached(*CViewerDlgProbe::Surface(*viewer)));
    for (int tile : {kTileTopLeft, kTileTopRight})
        EXPECT_TRUE(CViewerDlgProbe::TileWorker(*viewer, tile)->m_bStop) << tile;
    EXPECT_TRUE(CViewerDlgProbe::SingleWorker(*viewer)->m_bStop);
    EXPECT_FALSE(CViewerDlgProbe::IsTwoPlusOneRunning(*viewer));
}

INSTANTIATE_TEST_SUITE_P(Ends, HeldEndTest,
    ::testing::Values(EndCase{"CloseRequestSent", End::CloseRequest, Delivery::Sent},
        EndCase{"CloseRequestPosted", End::CloseRequest, Delivery::Posted},
        EndCase{"EndOfRunSent", End::EndOfRun, Delivery::Sent},
        EndCase{"EndOfRunPosted", End::EndOfRun, Delivery::Posted}),
    [](const auto& test) { return std::string(test.param.name); });

struct CursorCase {
    const char* name;
    std::function<void(CViewerDlg&)> wait; // makes the viewer wait once
};

class BusyCursorTest : public StopWaitFixture, public ::testing::WithParamInterface<CursorCase> { };

TEST_P(BusyCursorTest, ShowsOverTheViewerForTheWholeWaitAndGoesAfter)
{
    Qt::CursorShape window = Qt::ArrowCursor, bar = Qt::ArrowCursor, list = Qt::ArrowCursor;
    bool waiting = false;
    auto viewer = Open([&](CViewerDlg& v) {
        waiting = CViewerDlgProbe::IsWaiting(v);
        window = v.cursor().shape();
        bar = CViewerDlgProbe::CommandBar(v)->cursor().shape();
        list = CViewerDlgProbe::CameraList(v)->cursor().shape();
    });
    ASSERT_EQ(viewer->cursor().shape(), Qt::ArrowCursor);
    Arm();
    GetParam().wait(*viewer);
    ASSERT_TRUE(WaitUntil([&] { return m_waits >= 1 && !CViewerDlgProbe::IsWaiting(*viewer); }));
    EXPECT_TRUE(waiting);
    EXPECT_EQ(window, Qt::WaitCursor);
    EXPECT_EQ(bar, Qt::WaitCursor);
    EXPECT_EQ(list, Qt::WaitCursor);
    EXPECT_EQ(viewer->cursor().shape(), Qt::ArrowCursor) << "the window's own cursor is back";
    EXPECT_EQ(CViewerDlgProbe::CommandBar(*viewer)->cursor().shape(), Qt::ArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(Waits, BusyCursorTest,
    ::testing::Values(CursorCase{"Continue", [](CViewerDlg& v) { v.RunCommand(kCmdContinue); }},
        CursorCase{"LayoutChange", [](CViewerDlg& v) { v.RunCommand(kCmdLayout21); }},
        CursorCase{"Close", [](CViewerDlg& v) { v.close(); }}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tovi::test
