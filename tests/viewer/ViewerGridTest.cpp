// The viewer opened on a group: its grid, a tile alone and back, the keys, the mouse, full
// screen and the place it remembers.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/system/ExtensionSettings.h"
#include "platform/ui/StringTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

constexpr int kShortWaitMs = 30;

// Steps the hue by 37 degrees per camera, so neighbouring tiles are easy to tell apart: camera 0
// gets hue 0, camera 1 hue 37, and camera 10 wraps round to 10. 37 and 360 share no factor, so no
// hue repeats within 360 cameras.
QColor Shade(int i)
{
    return QColor::fromHsv((i * 37) % 360, 200, 220);
}

// sendEvent delivers straight to the widget and returns once it is handled, so a test can check
// the effect on the next line without running the event loop.
void Key(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Qt keeps two things apart: the button that caused the event, which is none for a move, and the
// buttons held down once it has happened. A release and a hovering move therefore pass
// Qt::NoButton as buttons, while a move with the left button held is a drag.
void Mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Events sent directly skip Qt's own double-click detection, so the whole sequence is spelled out.
// The double-click event stands in place of the second press.
void DoubleClick(QWidget& widget, QPoint at)
{
    Mouse(widget, QEvent::MouseButtonPress, at);
    Mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Mouse(widget, QEvent::MouseButtonDblClick, at);
    Mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The delta is an angle in eighths of a degree, and 120 is one notch of an ordinary wheel. The
// pixel delta stays null, as it does for a plain mouse.
void Wheel(QWidget& widget, QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), widget.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

/// A group "Двор" of cameras G0, G1, ... each with a picture of its own colour, after one
/// camera "Alone" outside it.
class ViewerGridTest : public ::testing::Test {
protected:
    // "Alone" becomes record 0 and the group record 1, so camera Gi is record 2 + i. Call it once
    // per test and before OpenGroup: a second call would append more records while m_group started
    // again from 2.
    void AddCameras(int count)
    {
        m_world.AddCamera(u"Alone", m_server.Address(), u"alone.jpg");
        m_world.AddGroup(u"Двор");
        for (int i = 0; i < count; ++i) {
            const std::string path = "/g" + std::to_string(i) + ".jpg";
            m_server.Serve(path, ScriptedAnswer::Ok(FlatJpeg(Shade(i))));
            // The server knows the path with its leading slash, the record holds it without: the
            // slash between address and path is added when the URL is built.
            m_world.AddCamera(QStringLiteral("G%1").arg(i).toStdU16String(), m_server.Address(),
                QString::fromStdString(path.substr(1)).toStdU16String());
            m_group.push_back(2 + i);
        }
    }
    std::unique_ptr<CViewerDlg> OpenGroup(ViewerEnvironment env, QSize size = {400, 330})
    {
        auto viewer = std::make_unique<CViewerDlg>(m_world.Owner(), nullptr, std::move(env));
        viewer->ShowGroup(QStringLiteral("Двор"), m_group);
        // A maximised or full-screen window would not take the size set on the next line.
        viewer->setWindowState(Qt::WindowNoState);
        viewer->resize(size);
        viewer->show();
        return viewer;
    }
    std::unique_ptr<CViewerDlg> OpenGroup() { return OpenGroup(m_world.Env(kShortWaitMs)); }
    // One pixel is enough to recognise the camera, because each served picture is a single flat
    // colour.
    static QColor CentreOf(const CViewerDlg& viewer, const Tile& tile)
    {
        return CViewerDlgProbe::Surface(viewer)->Copy().pixelColor(tile.rect.center());
    }

    // Declared first and so destroyed last: the server outlives m_world, whose records carry its
    // address.
    TestCameraServer m_server;
    ViewerWorld m_world;
    // Record indexes of the group's cameras, in the order their tiles are expected.
    std::vector<std::int32_t> m_group;
    MessageRecorder m_messages;
};

TEST_F(ViewerGridTest, OpensOnTheGroupsGridWithEachCameraInItsTile)
{
    AddCameras(5);
    auto viewer = OpenGroup();
    ASSERT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    EXPECT_FALSE(CViewerDlgProbe::IsSingleRunning(*viewer));
    const std::vector<Tile>& tiles = CViewerDlgProbe::Tiles(*viewer).Layout().tiles;
    ASSERT_EQ(tiles.size(), 5u);
    // Five cameras do not fit in 2 x 2, so the grid is 3 x 3 and each side of a tile is a third of
    // the area, fraction dropped.
    EXPECT_EQ(tiles[0].rect.size(),
        QSize(CViewerDlgProbe::DrawingArea(*viewer).width() / 3,
            CViewerDlgProbe::DrawingArea(*viewer).height() / 3));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].camera, m_group[i]);
        // Pictures arrive from the server while the viewer runs, so the colour is waited for, not
        // read once.
        EXPECT_TRUE(WaitUntil([&] {
            return SameColour(CentreOf(*viewer, tiles[i]), Shade(static_cast<int>(i)));
        })) << i;
    }
    EXPECT_TRUE(Pressed(*viewer, kCmdGrid));
    EXPECT_FALSE(Pressed(*viewer, kCmdSingleView));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+ — Двор"));
}

TEST_F(ViewerGridTest, MoreThanSixteenCamerasShowTheFirstPageAndTheTitleSaysWhichPage)
{
    AddCameras(17);
    auto viewer = OpenGroup();
    ASSERT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    const std::vector<Tile>& tiles = CViewerDlgProbe::Tiles(*viewer).Layout().tiles;
    ASSERT_EQ(tiles.size(), 16u);
    // A page ends at sixteen tiles: the last one shows G15, and G16 alone is left for page 2 of 2.
    EXPECT_EQ(tiles.back().camera, m_group[15]);
    EXPECT_TRUE(viewer->windowTitle().endsWith(LoadString(str::PageOf).arg(1).arg(2)))
        << viewer->windowTitle().toStdString();
}

TEST_F(ViewerGridTest, DoubleClickShowsTheTileAloneAndAgainReturnsToTheGrid)
{
    AddCameras(4);
    auto viewer = OpenGroup();
    ASSERT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    // A copy, since the double-click changes what the viewer lays out and third.camera is still
    // read afterwards.
    const Tile third = CViewerDlgProbe::Tiles(*viewer).Layout().tiles[2];
    DoubleClick(*viewer, third.rect.center());
    ASSERT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_EQ(m_world.current, third.camera);
    EXPECT_TRUE(WaitUntil([&] { return SameColour(TileCentre(*viewer, kTileSingle), Shade(2)); }));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+ — G2"));

    // No tile position is needed here: a point near the corner lies in the single view too.
    DoubleClick(*viewer, QPoint(5, 5));
    EXPECT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    EXPECT_EQ(CViewerDlgProbe::Tiles(*viewer).Layout().tiles.size(), 4u);

    // Escape returns to the grid as well, and only then closes the viewer.
    DoubleClick(*viewer, CViewerDlgProbe::Tiles(*viewer).Layout().tiles[0].rect.center());
    ASSERT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    EXPECT_EQ(m_world.current, m_group[0]);
    Key(*viewer, Qt::Key_Escape);
    EXPECT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    EXPECT_TRUE(viewer->isVisible());
    Key(*viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ViewerGridTest, CommandsActOnTheTileUnderTheMouse)
{
    AddCameras(4);
    auto viewer = OpenGroup();
    const std::vector<Tile> tiles = CViewerDlgProbe::Tiles(*viewer).Layout().tiles;
    // A move with no button held is what picks the tile for the key commands that follow. Each
    // plus adds 10, so two give 20, and tile 0 stays at 0.
    Mouse(*viewer, QEvent::MouseMove, tiles[1].rect.center(), Qt::NoButton);
    Key(*viewer, Qt::Key_Plus);
    Key(*viewer, Qt::Key_Plus);
    EXPECT_EQ(CViewerDlgProbe::TileWorker(*viewer, tiles[1].number)->m_nZoom, 20);
    EXPECT_EQ(CViewerDlgProbe::TileWorker(*viewer, tiles[0].number)->m_nZoom, 0);
    // The wheel picks its tile from its own position, without a move first: two notches in and one
    // out leave 20 - 10 = 10, and tile 1 keeps its 20.
    Wheel(*viewer, tiles[3].rect.center(), 240);
    Wheel(*viewer, tiles[3].rect.center(), -120);
    EXPECT_EQ(CViewerDlgProbe::TileWorker(*viewer, tiles[3].number)->m_nZoom, 10);
    EXPECT_EQ(CViewerDlgProbe::TileWorker(*viewer, tiles[1].number)->m_nZoom, 20);

    // Space pauses the tile under the mouse alone, and again continues it with a new worker.
    Mouse(*viewer, QEvent::MouseMove, tiles[2].rect.center(), Qt::NoButton);
    // Kept from before the pause: this worker must be the one that stops, and continuing must put
    // a different one in its place.
    const auto before = CViewerDlgProbe::TileWorker(*viewer, tiles[2].number);
    Key(*viewer, Qt::Key_Space);
    EXPECT_TRUE(before->m_bStop);
    for (const std::size_t other : {0u, 1u, 3u})
        EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, tiles[other].number)->m_bStop) << other;
    EXPECT_TRUE(Pressed(*viewer, kCmdPause));
    Key(*viewer, Qt::Key_Space);
    ASSERT_NE(CViewerDlgProbe::TileWorker(*viewer, tiles[2].number), before);
    EXPECT_FALSE(CViewerDlgProbe::TileWorker(*viewer, tiles[2].number)->m_bStop);
    EXPECT_TRUE(Pressed(*viewer, kCmdContinue));
    EXPECT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
}

TEST_F(ViewerGridTest, WheelZoomsAndDragPansTheSingleViewInTheZoomBarsSteps)
{
    AddCameras(1);
    // Record 0 is "Alone", outside the group, so the viewer starts in the single view.
    m_world.current = 0;
    auto viewer = OpenViewer(m_world, m_world.Env(kShortWaitMs));
    ASSERT_TRUE(CViewerDlgProbe::IsSingleRunning(*viewer));
    const auto worker = CViewerDlgProbe::SingleWorker(*viewer);
    const QPoint centre = CViewerDlgProbe::DrawingArea(*viewer).center();
    Wheel(*viewer, centre, 120);
    Wheel(*viewer, centre, 60); // half a notch: nothing yet
    EXPECT_EQ(worker->m_nZoom, 10);
    // The two halves add up to one notch: 10 + 10, then the full notch below makes 30.
    Wheel(*viewer, centre, 60);
    Wheel(*viewer, centre, 120);
    EXPECT_EQ(worker->m_nZoom, 30);

    // Dragging right and down brings in what lies left and above: pan steps of +10, never past
    // the zoom.
    Mouse(*viewer, QEvent::MouseButtonPress, centre);
    // Ten pixels make one step of 10 and the fraction waits: 25 across gives 20, 12 down gives 10.
    Mouse(*viewer, QEvent::MouseMove, centre + QPoint(25, 12), Qt::LeftButton);
    EXPECT_EQ(worker->m_nPanX, 20);
    EXPECT_EQ(worker->m_nPanY, 10);
    // The 95 pixels would make 90, but the pan stops at the zoom of 30.
    Mouse(*viewer, QEvent::MouseMove, centre + QPoint(95, 12), Qt::LeftButton);
    EXPECT_EQ(worker->m_nPanX, 30);
    // Moving back 15 pixels takes effect at once, although 80 pixels from the press is still far
    // past the limit: the overshoot is not stored.
    Mouse(*viewer, QEvent::MouseMove, centre + QPoint(80, 12), Qt::LeftButton);
    EXPECT_EQ(worker->m_nPanX, 20);
    Mouse(*viewer, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    Wheel(*viewer, centre, -360);
    EXPECT_EQ(worker->m_nZoom, 0);

    // Space pauses and continues the single view.
    Key(*viewer, Qt::Key_Space);
    EXPECT_TRUE(worker->m_bStop);
    EXPECT_TRUE(Pressed(*viewer, kCmdPause));
    Key(*viewer, Qt::Key_Space);
    EXPECT_NE(CViewerDlgProbe::SingleWorker(*viewer), worker);
    EXPECT_FALSE(CViewerDlgProbe::SingleWorker(*viewer)->m_bStop);
}

// Each Escape undoes one thing only, and full screen goes first, whether F11 or the bar's command
// switched it on.
TEST_F(ViewerGridTest, EscapeLeavesFullScreenFirstThenClosesTheViewer)
{
    AddCameras(1);
    m_world.current = 0;
    auto viewer = OpenViewer(m_world, m_world.Env(kShortWaitMs));
    Key(*viewer, Qt::Key_F11);
    EXPECT_TRUE(viewer->isFullScreen());
    EXPECT_TRUE(Pressed(*viewer, kCmdFullScreen));
    Key(*viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isFullScreen());
    EXPECT_FALSE(Pressed(*viewer, kCmdFullScreen));
    EXPECT_TRUE(viewer->isVisible());
    viewer->RunCommand(kCmdFullScreen); // the bar button
    EXPECT_TRUE(viewer->isFullScreen());
    Key(*viewer, Qt::Key_Escape);
    EXPECT_TRUE(viewer->isVisible());
    Key(*viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ViewerGridTest, RemembersItsPlaceAndFullScreenState)
{
    AddCameras(1);
    m_world.current = 0;
    TempDir folder;
    ExtensionSettings settings;
    settings.Open(QString::fromStdString((folder / "Tovi.ini").string()));
    ViewerEnvironment env = m_world.Env(kShortWaitMs);
    env.place = &settings;
    {
        auto viewer = OpenViewer(m_world, env, {300, 320});
        viewer->move(20, 30);
        // The window is full screen when it closes, yet the geometry saved must be that of the
        // normal window, 300 x 320.
        viewer->RunCommand(kCmdFullScreen);
        viewer->done(0);
    }
    EXPECT_TRUE(settings.BoolValue(QStringLiteral("Viewer/FullScreen"), false));
    EXPECT_EQ(settings.Value(QStringLiteral("Viewer/Geometry")).toRect().size(), QSize(300, 320));

    // A second settings object on the same file, so the next viewer gets what was really written
    // and not values still held by the first.
    ExtensionSettings reread;
    reread.Open(settings.FileName());
    env.place = &reread;
    CViewerDlg viewer(m_world.Owner(), nullptr, env);
    // The state is already restored by the constructor, before show().
    EXPECT_TRUE(viewer.windowState() & Qt::WindowFullScreen);
    viewer.show();
    EXPECT_TRUE(viewer.isFullScreen());
    viewer.RunCommand(kCmdFullScreen);
    EXPECT_EQ(viewer.geometry().size(), QSize(300, 320));
    viewer.done(0);
}

} // namespace
} // namespace tovi::test
