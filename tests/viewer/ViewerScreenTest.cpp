// A move to a screen of another pixel ratio restarts nothing: the viewer runs on the offscreen
// platform with two screens (tests/viewer/TwoScreens.json: "Plain" at 1x, "Sharp" at 2x) and its
// single view on an MJPEG stream from a loopback server goes from one to the other and back.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include "tests/support/CViewerDlgProbe.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

const QColor kRed(220, 30, 30);

// Gives null when no screen has that name, as on a platform started without the two-screen set-up;
// the caller asserts on both pointers before it reads a ratio.
QScreen* ScreenNamed(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name))
            return screen;
    }
    return nullptr;
}

TEST(ViewerScreenTest, AMoveToAScreenOfAnotherPixelRatioKeepsTheWorkerAndTheStream)
{
    QScreen* plain = ScreenNamed("Plain");
    QScreen* sharp = ScreenNamed("Sharp");
    ASSERT_TRUE(plain && sharp) << "run with the two screens of TwoScreens.json";
    ASSERT_DOUBLE_EQ(sharp->devicePixelRatio(), 2.0);

    TestCameraServer server;
    server.Serve("/s.mjpg",
        ScriptedAnswer::Stream({FlatJpeg(kRed)}, StreamDeviation::Standard, std::chrono::milliseconds(40)));
    ViewerWorld world;
    world.AddCamera(u"S", server.Address(), u"s.mjpg");
    MessageRecorder messages;
    int waits = 0;
    ViewerEnvironment env = world.Env(kStopWaitMs);
    // The callback holds waits by reference, so the counter is declared before the viewer and
    // outlives it. Any wait for a worker to stop raises it, which would betray a restart.
    env.stopWaitStarted = [&] { ++waits; };
    auto viewer = std::make_unique<CViewerDlg>(world.Owner(), nullptr, std::move(env));
    viewer->setScreen(plain);
    viewer->setWindowState(Qt::WindowNoState);
    viewer->setGeometry(QRect(plain->geometry().topLeft() + QPoint(40, 40), QSize(240, 300)));
    viewer->show();
    // True once the surface has the wanted ratio, matches the drawing area's size and shows the
    // stream's red. QImage counts width and pixelColor positions in device pixels, so the midpoint
    // needs no scaling by the ratio.
    const auto shows = [&](qreal ratio) {
        const auto surface = CViewerDlgProbe::Surface(*viewer);
        if (!qFuzzyCompare(surface->DevicePixelRatio(), ratio)
            || surface->Size() != CViewerDlgProbe::DrawingArea(*viewer).size())
            return false;
        const QImage shown = surface->Copy();
        return shown.devicePixelRatio() == ratio
            && SameColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), kRed);
    };
    ASSERT_TRUE(WaitUntil([&] { return shows(1.0); }));
    // Held as a shared pointer so that the old worker stays alive: a replacement could then not
    // turn up at the same address and pass the comparison at the end.
    const std::shared_ptr<CToviThread> worker = CViewerDlgProbe::SingleWorker(*viewer);
    const auto surface = CViewerDlgProbe::Surface(*viewer);
    ASSERT_EQ(server.RequestCount(), 1u);

    // The window starts on plain, so this order crosses from 1x to 2x and then back to 1x.
    for (QScreen* to : {sharp, plain}) {
        viewer->setScreen(to);
        viewer->move(to->geometry().topLeft() + QPoint(40, 40));
        EXPECT_TRUE(WaitUntil([&] { return viewer->devicePixelRatioF() == to->devicePixelRatio(); }))
            << to->name().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return shows(to->devicePixelRatio()); })) << to->name().toStdString();
    }
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer), worker);
    EXPECT_FALSE(worker->m_bStop);
    EXPECT_EQ(CViewerDlgProbe::Surface(*viewer), surface);
    EXPECT_EQ(server.RequestCount(), 1u) << "the stream was not opened again";
    EXPECT_EQ(waits, 0);
}

} // namespace
} // namespace tovi::test
