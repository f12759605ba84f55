// A new geometry never restarts a tile: a resize, full screen either way and a pause before a
// resize, with real workers on MJPEG streams from a loopback server. The server sees no new
// request (no stream reopened), the workers are the same, no stop wait runs, and each tile shows
// its picture at its new place.
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/UiEvents.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220)};

void Idle(int ms)
{
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

/// Three stream cameras S0, S1, S2 (red, green, blue) in a group, each picture sent every 40 ms
/// for as long as the viewer stays.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.AddGroup(u"Двор");
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/s" + std::to_string(i) + ".mjpg";
            m_server.Serve(path,
                ScriptedAnswer::Stream(
                    {FlatJpeg(kColours[i])}, StreamDeviation::Standard, std::chrono::milliseconds(40)));
            m_world.AddCamera(QStringLiteral("S%1").arg(i).toStdU16String(), m_server.Address(),
                QString::fromStdString(path.substr(1)).toStdU16String());
        }
        m_world.current = 1;
        m_world.layout = {1, 2, 3};
    }

    /// With the real stop wait, so that a wait, had one run, would show in the time and in keys.
    std::unique_ptr<CViewerDlg> Open(LayoutKind kind)
    {
        ViewerEnvironment env = m_world.Env(kStopWaitMs);
        env.stopWaitStarted = [this] { ++m_waits; };
        auto viewer = std::make_unique<CViewerDlg>(m_world.Owner(), nullptr, std::move(env));
        if (kind == LayoutKind::Grid)
            viewer->ShowGroup(QStringLiteral("Двор"), {1, 2, 3});
        viewer->setWindowState(Qt::WindowNoState);
        viewer->resize(240, 300);
        viewer->show();
        if (kind == LayoutKind::TwoPlusOne)
            viewer->RunCommand(kCmdLayout21);
        return viewer;
    }

    /// Every tile of the started layout shows its camera's colour at the centre of its rectangle.
    static bool TilesShowTheirPictures(const CViewerDlg& viewer)
    {
        const QImage shown = CViewerDlgProbe::Surface(viewer)->Copy();
        const qreal ratio = shown.devicePixelRatio();
        for (const Tile& tile : CViewerDlgProbe::Tiles(viewer).Layout().tiles) {
            const QPoint centre = (QPointF(tile.rect.center()) * ratio).toPoint();
            if (!SameColour(shown.pixelColor(centre), kColours[tile.camera - 1]))
                return false;
        }
        return true;
    }
    static bool SurfaceFitsTheWindow(const CViewerDlg& viewer)
    {
        const auto surface = CViewerDlgProbe::Surface(viewer);
        return surface->Size() == CViewerDlgProbe::DrawingArea(viewer).size()
            && qFuzzyCompare(surface->DevicePixelRatio(), viewer.devicePixelRatioF());
    }
    std::map<int, std::shared_ptr<CToviThread>> Workers(const CViewerDlg& viewer) const
    {
        std::map<int, std::shared_ptr<CToviThread>> workers;
        for (const Tile& tile : CViewerDlgProbe::Tiles(viewer).Layout().tiles)
            workers[tile.number] = CViewerDlgProbe::TileWorker(viewer, tile.number);
        return workers;
    }
    /// Requests per target: each is one opening of a stream.
    std::map<std::string, int> Openings() const
    {
        std::map<std::string, int> openings;
        for (const RecordedRequest& request : m_server.Requests())
            ++openings[request.target];
        return openings;
    }
    /// After a geometry change: the same workers, none stopped, no stream opened again, no wait.
    void ExpectNothingRestarted(const CViewerDlg& viewer,
        const std::map<int, std::shared_ptr<CToviThread>>& workers,
        const std::map<std::string, int>& openings, std::shared_ptr<DrawingSurface> surface)
    {
        Idle(600); // a restart, had one been asked for, would have reopened the streams by now
        EXPECT_EQ(Workers(viewer), workers);
        for (const auto& [tile, worker] : workers) {
            ASSERT_TRUE(worker) << tile;
            EXPECT_FALSE(worker->m_bStop) << tile;
        }
        EXPECT_EQ(Openings(), openings);
        EXPECT_EQ(m_waits, 0);
        EXPECT_EQ(CViewerDlgProbe::Surface(viewer), surface) << "the same surface, resized";
    }

    TestCameraServer m_server;
    ViewerWorld m_world;
    MessageRecorder m_messages;
    int m_waits = 0;
};

class ResizeTest : public GeometryTest, public ::testing::WithParamInterface<LayoutKind> { };

TEST_P(ResizeTest, KeepsEveryWorkerAndStreamAndShowsEachPictureAtItsNewPlace)
{
    auto viewer = Open(GetParam());
    ASSERT_TRUE(CViewerDlgProbe::Tiles(*viewer).IsStarted(GetParam()));
    ASSERT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));
    m_waits = 0;
    const auto workers = Workers(*viewer);
    const auto openings = Openings();
    const TileLayout before = CViewerDlgProbe::Tiles(*viewer).Layout();
    const auto surface = CViewerDlgProbe::Surface(*viewer);

    viewer->resize(360, 420);
    ASSERT_TRUE(WaitUntil([&] { return SurfaceFitsTheWindow(*viewer); }));
    const TileLayout after = CViewerDlgProbe::Tiles(*viewer).Layout();
    EXPECT_EQ(after.tiles.size(), before.tiles.size());
    const TileLayout expected = ResizedLayout(before, CViewerDlgProbe::DrawingArea(*viewer).size());
    for (std::size_t i = 0; i < after.tiles.size(); ++i) {
        EXPECT_EQ(after.tiles[i].rect, expected.tiles[i].rect) << i;
        EXPECT_NE(after.tiles[i].rect, before.tiles[i].rect) << i;
    }
    EXPECT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));
    ExpectNothingRestarted(*viewer, workers, openings, surface);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ResizeTest,
    ::testing::Values(LayoutKind::Single, LayoutKind::TwoPlusOne, LayoutKind::Grid), [](const auto& test) {
        switch (test.param) {
        case LayoutKind::Single:
            return std::string("SingleView");
        case LayoutKind::TwoPlusOne:
            return std::string("TwoPlusOne");
        default:
            return std::string("Grid");
        }
    });

TEST_F(GeometryTest, FullScreenEitherWayRestartsNothingAndTheNextKeyActs)
{
    auto viewer = Open(LayoutKind::Single);
    ASSERT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));
    const auto workers = Workers(*viewer);
    const auto openings = Openings();
    const auto surface = CViewerDlgProbe::Surface(*viewer);

    const QSize normal = viewer->size();
    PressKey(*viewer, Qt::Key_F11);
    ASSERT_TRUE(viewer->isFullScreen());
    ASSERT_TRUE(WaitUntil([&] { return viewer->size() == viewer->screen()->geometry().size(); }));
    ASSERT_TRUE(WaitUntil([&] { return SurfaceFitsTheWindow(*viewer); }));
    EXPECT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));
    Idle(300); // where a restart's stop wait would drop the key
    PressKey(*viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isFullScreen()) << "Escape right after F11 leaves full screen";
    EXPECT_TRUE(viewer->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return viewer->size() == normal && SurfaceFitsTheWindow(*viewer); }));
    EXPECT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));

    // And once more with Escape at once after the new size has come.
    PressKey(*viewer, Qt::Key_F11);
    ASSERT_TRUE(WaitUntil([&] { return viewer->size() == viewer->screen()->geometry().size(); }));
    PressKey(*viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isFullScreen());
    ASSERT_TRUE(WaitUntil([&] { return viewer->size() == normal && SurfaceFitsTheWindow(*viewer); }));
    ExpectNothingRestarted(*viewer, workers, openings, surface);
}

TEST_F(GeometryTest, APausedViewStaysPausedThroughAResizeAndKeepsItsPicture)
{
    auto viewer = Open(LayoutKind::Single);
    ASSERT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }));
    const std::shared_ptr<CToviThread> worker = CViewerDlgProbe::SingleWorker(*viewer);
    viewer->RunCommand(kCmdPause);
    ASSERT_TRUE(WaitUntil([&] { return worker->IsEnded(); }));
    const auto openings = Openings();
    viewer->resize(360, 420);
    ASSERT_TRUE(WaitUntil([&] { return SurfaceFitsTheWindow(*viewer); }));
    Idle(600);
    EXPECT_EQ(CViewerDlgProbe::SingleWorker(*viewer), worker);
    EXPECT_EQ(Openings(), openings) << "a paused camera is not asked again";
    EXPECT_TRUE(Pressed(*viewer, kCmdPause));
    EXPECT_FALSE(Pressed(*viewer, kCmdContinue));
    EXPECT_EQ(m_waits, 0);
    EXPECT_TRUE(WaitUntil([&] { return TilesShowTheirPictures(*viewer); }))
        << "the paused picture is drawn again at the new size";
}

TEST_F(GeometryTest, ADownloadUnderWayWhenTheWindowIsResizedIsNotLost)
{
    // The first picture trickles in for about a second; any later request is never answered, so
    // the only picture the tile can ever show is the one the resize comes in the middle of.
    ScriptedAnswer slow = ScriptedAnswer::Ok(FlatJpeg(kColours[0]));
    slow.pieceSize = 64;
    slow.pieceDelay = std::chrono::milliseconds(30);
    m_server.QueueAnswer(slow);
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    m_server.Serve("/slow.jpg", silent);
    m_world.AddCamera(u"Slow", m_server.Address(), u"slow.jpg");
    m_world.current = 4;
    auto viewer = Open(LayoutKind::Single);
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(20)));
    viewer->resize(360, 420);
    ASSERT_TRUE(WaitUntil([&] { return SurfaceFitsTheWindow(*viewer); }));
    EXPECT_TRUE(WaitUntil([&] {
        const QImage shown = CViewerDlgProbe::Surface(*viewer)->Copy();
        return SameColour(shown.pixelColor(shown.width() / 2, shown.height() / 2), kColours[0]);
    })) << "the download in flight ended in the tile at its new size";
    EXPECT_EQ(m_waits, 0);
}

} // namespace
} // namespace tovi::test
