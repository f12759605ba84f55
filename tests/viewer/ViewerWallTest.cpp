// The viewer's group wall: pages, the page change behind the page showing, the tour, the
// layouts with a big tile and a turned camera, with real cameras on 127.0.0.1.
#include <map>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/system/ExtensionSettings.h"
#include "platform/system/WallSettings.h"
#include "platform/ui/StringTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/viewer/ViewerFixture.h"

namespace tovi::test {
namespace {

// Hues step by 37 degrees round the circle: camera 1 has 37 and camera 10 has 370 % 360 = 10. As
// 37 and 360 share no factor, no hue comes back within 360 cameras, and among twenty the nearest
// two are 10 degrees apart.
QColor Shade(int i)
{
    return QColor::fromHsv((i * 37) % 360, 200, 220);
}

// sendEvent delivers the press before it returns, so a test can look at the effect on its next
// line. No release is sent.
void Key(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

void DoubleClick(QWidget& widget, QPoint at)
{
    // A double click reaches a widget as press, release, double click, release. On both releases
    // the set of held buttons is empty, since the button is already up by then.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
             QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool up = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
            up ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

/// A group "Двор" of cameras W0, W1, ... each with a picture of its own colour at its own path.
class ViewerWallTest : public ::testing::Test {
protected:
    /// answerMs: how long each camera takes to answer.
    void AddCameras(int count, int answerMs = 0)
    {
        m_world.AddGroup(u"Двор");
        for (int i = 0; i < count; ++i) {
            const std::string path = "/w" + std::to_string(i) + ".jpg";
            ScriptedAnswer answer = ScriptedAnswer::Ok(FlatJpeg(Shade(i)));
            answer.headerDelay = std::chrono::milliseconds(answerMs);
            m_server.Serve(path, answer);
            // The camera's path goes without the leading slash while the server is given it with
            // one: "w0.jpg" here, "/w0.jpg" there.
            m_world.AddCamera(QStringLiteral("W%1").arg(i).toStdU16String(), m_server.Address(),
                QString::fromStdString(path.substr(1)).toStdU16String());
            // Numbers start at 1 because the group was added ahead of its cameras: W0 is 1 and W19
            // is 20. The group must therefore stay the first thing added, and AddCameras is called
            // once per test.
            m_group.push_back(1 + i);
        }
    }
    std::unique_ptr<CViewerDlg> OpenWall(std::optional<WallShape> shape = {}, int tourSeconds = 0)
    {
        ViewerEnvironment env = m_world.Env(30);
        env.place = &m_settings;
        // The flag is read at each call, not when the viewer opens, so a test can open a working
        // wall first and have the second tile fail on a later page.
        env.failThreadCreation = [this](int tile) { return m_bFailSecond && tile == kTileGridFirst + 1; };
        auto viewer = std::make_unique<CViewerDlg>(m_world.Owner(), nullptr, std::move(env));
        viewer->ShowWall({WallGroup{QStringLiteral("Двор"), m_group}}, shape, tourSeconds);
        viewer->setWindowState(Qt::WindowNoState);
        viewer->resize(640, 520);
        viewer->show();
        return viewer;
    }
    // Read afresh from the viewer on each call and returned by value, so the result follows page
    // changes, while a tile already copied keeps its old place and camera.
    static std::vector<Tile> Tiles(const CViewerDlg& viewer)
    {
        return CViewerDlgProbe::Tiles(viewer).Layout().tiles;
    }
    // A camera's place in m_group is the index of its colour: number 17 sits at index 16 and gives
    // Shade(16), the same shade AddCameras served for it.
    QColor ShadeOf(std::int32_t camera) const
    {
        return Shade(static_cast<int>(std::find(m_group.begin(), m_group.end(), camera) - m_group.begin()));
    }
    /// Every tile of the page showing has its camera's colour at its centre.
    bool AllShowing(const CViewerDlg& viewer) const
    {
        // While a change is pending the old page is still the one showing, and its pictures would
        // pass the check. Refusing here makes a wait after a key press end on the new page.
        if (CViewerDlgProbe::IsPagePending(viewer))
            return false;
        const QImage image = CViewerDlgProbe::Surface(viewer)->Copy();
        for (const Tile& tile : Tiles(viewer)) {
            if (!SameColour(image.pixelColor(tile.rect.center()), ShadeOf(tile.camera)))
                return false;
        }
        return true;
    }
    // Keyed by the request's target, which has the form PathOf returns. A camera that was never
    // asked has no entry at all.
    std::map<std::string, int> RequestsByPath() const
    {
        std::map<std::string, int> counts;
        for (const RecordedRequest& request : m_server.Requests())
            ++counts[request.target];
        return counts;
    }
    static std::string PathOf(int i) { return "/w" + std::to_string(i) + ".jpg"; }

    // Tests keep their viewer as a local, so it is gone before these members are. That order
    // matters: the environment points at m_settings, and its thread hook reads m_bFailSecond
    // through the fixture.
    TestCameraServer m_server;
    ViewerWorld m_world;
    ExtensionSettings m_settings; // in memory
    bool m_bFailSecond = false;   // the second tile's thread cannot be created
    std::vector<std::int32_t> m_group;
    MessageRecorder m_messages;
};

TEST_F(ViewerWallTest, MoreCamerasThanTheWallHoldsArePagedWithKeysAndTheButton)
{
    AddCameras(20);
    auto viewer = OpenWall();
    ASSERT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    ASSERT_EQ(Tiles(*viewer).size(), 16u);
    const QString page = LoadString(str::PageOf);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+ — Двор, ") + page.arg(1).arg(2));
    // Taken from the full page, to compare with the last one: four cameras could be laid out in
    // larger tiles, but they must keep the cells of the sixteen.
    const QSize cell = Tiles(*viewer)[0].rect.size();

    Key(*viewer, Qt::Key_PageDown);
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    ASSERT_EQ(Tiles(*viewer).size(), 4u);
    EXPECT_EQ(Tiles(*viewer)[0].camera, m_group[16]);
    EXPECT_EQ(Tiles(*viewer)[0].rect.size(), cell) << "the last page keeps the wall's grid";
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+ — Двор, ") + page.arg(2).arg(2));
    EXPECT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));

    ButtonOf(*viewer, kCmdNextPage)->trigger(); // wraps to the first page
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    EXPECT_EQ(Tiles(*viewer)[0].camera, m_group[0]);
    Key(*viewer, Qt::Key_PageUp); // and back round to the last
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    EXPECT_EQ(Tiles(*viewer)[0].camera, m_group[16]);
}

// Snapshots of the window every 100 ms from the first page's pictures on: every tile of the page
// showing always shows its camera's picture, never a tile still waiting for one, though each camera takes 400
// ms to answer; after the change the old page's cameras get no request.
TEST_F(ViewerWallTest, APageChangeNeverShowsAnEmptyTileAndAsksTheOldPageNothingMore)
{
    AddCameras(20, 400);
    auto viewer = OpenWall();
    ASSERT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));
    int snapshots = 0;
    std::vector<std::string> empty;
    // Declared after everything its handler refers to, so when an ASSERT leaves the test early the
    // timer goes first and cannot fire on a destroyed viewer or list.
    QTimer every;
    every.setInterval(100);
    QObject::connect(&every, &QTimer::timeout, [&] {
        // The grab and the tile list are taken in the same call, so the colours are judged against
        // the page on screen at that moment, whether before or after the change.
        const QImage shot = viewer->grab().toImage();
        ++snapshots;
        for (const Tile& tile : Tiles(*viewer)) {
            if (!SameColour(shot.pixelColor(tile.rect.center()), ShadeOf(tile.camera)))
                empty.push_back(std::to_string(snapshots) + ": tile " + std::to_string(tile.number));
        }
    });
    every.start();
    // A condition that never holds turns WaitUntil into a pause of fixed length that still runs
    // events, which the snapshot timer needs.
    WaitUntil([] { return false; }, 300);
    Key(*viewer, Qt::Key_PageDown);
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    // Counted as soon as the new page is in place. From here on the counts of cameras 0 to 15 must
    // stand still, while those of 16 to 19 must grow.
    const std::map<std::string, int> atChange = RequestsByPath();
    EXPECT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));
    // With 400 ms for each answer, 1500 ms leaves the new page's cameras time to ask again and
    // would let a leftover request from an old one show up.
    WaitUntil([] { return false; }, 1500);
    every.stop();
    const std::map<std::string, int> later = RequestsByPath();
    const auto count = [](const std::map<std::string, int>& counts, int i) {
        const auto found = counts.find(PathOf(i));
        return found == counts.end() ? 0 : found->second;
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_GT(count(atChange, i), 0) << i;
        EXPECT_EQ(count(later, i), count(atChange, i)) << "camera " << i << " asked after its page went";
    }
    for (int i = 16; i < 20; ++i)
        EXPECT_GT(count(later, i), count(atChange, i)) << "camera " << i << " goes on";
    // Guards against a pass without evidence. The two fixed pauses alone make 1800 ms, about 18
    // snapshots at 100 ms, so 15 leaves room for a slow machine.
    EXPECT_GE(snapshots, 15);
    // The streamed part is evaluated only when the check fails, so front() is reached only with at
    // least one entry in the list.
    EXPECT_TRUE(empty.empty()) << empty.front();
}

TEST_F(ViewerWallTest, AThreadThatCannotStartOnTheNextPageIsToldAndThePageShown)
{
    AddCameras(20);
    auto viewer = OpenWall();
    ASSERT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));
    // Switched on only after the first page is up, so the refusal hits the page change and not the
    // opening.
    m_bFailSecond = true;
    Key(*viewer, Qt::Key_PageDown);
    // Checked without a wait: with a thread refused, the key press itself completes the change and
    // the message is already recorded.
    EXPECT_FALSE(CViewerDlgProbe::IsPagePending(*viewer));
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, QStringLiteral("Ошибка создания потока!"));
    EXPECT_EQ(Tiles(*viewer)[0].camera, m_group[16]);
    // Only the first tile is looked at. The second had its thread refused, so AllShowing is no
    // measure here.
    EXPECT_TRUE(WaitUntil([&] {
        return SameColour(
            CViewerDlgProbe::Surface(*viewer)->Copy().pixelColor(Tiles(*viewer)[0].rect.center()), Shade(16));
    }));
}

TEST_F(ViewerWallTest, TheTourMovesOnEachDwellAndAKeyOnATileStopsIt)
{
    AddCameras(20);
    // A dwell of one second over twenty cameras, which make two pages, so the tour goes from page
    // 0 to 1 and back to 0.
    auto viewer = OpenWall({}, 1);
    ASSERT_TRUE(CViewerDlgProbe::Wall(*viewer).IsTouring());
    EXPECT_TRUE(Pressed(*viewer, kCmdTour));
    EXPECT_EQ(ReadTourSeconds(m_settings), 1) << "the dwell is remembered";
    ASSERT_TRUE(WaitUntil([&] { return CViewerDlgProbe::Wall(*viewer).Page() == 1; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return CViewerDlgProbe::Wall(*viewer).Page() == 0; }, 5000)) << "round again";
    Key(*viewer, Qt::Key_S); // a snapshot of the tile under the mouse
    EXPECT_FALSE(CViewerDlgProbe::Wall(*viewer).IsTouring());
    EXPECT_FALSE(Pressed(*viewer, kCmdTour));
    WaitUntil([] { return false; }, 2500);
    EXPECT_EQ(CViewerDlgProbe::Wall(*viewer).Page(), 0);
    Key(*viewer, Qt::Key_T); // "Обход" again
    EXPECT_TRUE(CViewerDlgProbe::Wall(*viewer).IsTouring());
}

TEST_F(ViewerWallTest, ABigTileTakesASmallOneOnADoubleClickAndTheLayoutIsRememberedPerGroup)
{
    // Seven cameras are one too many for the six tiles of 1+5 but fit the eight of 1+7, so the
    // later layout change also brings the wall down to a single page.
    AddCameras(7);
    auto viewer = OpenWall(WallShape::OnePlusFive);
    ASSERT_EQ(Tiles(*viewer).size(), 6u);
    EXPECT_EQ(Tiles(*viewer)[0].rect.width(), 2 * Tiles(*viewer)[1].rect.width());
    EXPECT_EQ(ReadWallLayout(m_settings, QStringLiteral("Двор")), QStringLiteral("1+5"));
    ASSERT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));
    // Copied before the click, because the exchange changes which camera each tile holds. Tile 3
    // and the big tile 0 are to trade cameras, while the rest keep theirs.
    const Tile small = Tiles(*viewer)[3];
    DoubleClick(*viewer, small.rect.center());
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    // The double click must exchange the tiles and leave the wall running, not end it.
    EXPECT_TRUE(CViewerDlgProbe::IsGridRunning(*viewer));
    EXPECT_EQ(Tiles(*viewer)[0].camera, m_group[3]);
    EXPECT_EQ(Tiles(*viewer)[3].camera, m_group[0]);
    EXPECT_TRUE(WaitUntil([&] { return AllShowing(*viewer); }));

    Key(*viewer, Qt::Key_4); // the next layout: 1+7, all seven on one page
    ASSERT_TRUE(WaitUntil([&] { return !CViewerDlgProbe::IsPagePending(*viewer); }));
    EXPECT_EQ(Tiles(*viewer).size(), 7u);
    EXPECT_EQ(ReadWallLayout(m_settings, QStringLiteral("Двор")), QStringLiteral("1+7"));
    // With all seven cameras on one page the title drops its page count.
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Tovi+ — Двор"));
    // Ends the first viewer before the second opens. Both use the fixture's settings, which is how
    // the layout passes from one to the other.
    viewer->done(IDCANCEL);
    // The next viewer on the group opens in the layout remembered for it.
    auto again = OpenWall();
    EXPECT_EQ(CViewerDlgProbe::Wall(*again).Shape(), WallShape::OnePlusSeven);
}

TEST_F(ViewerWallTest, ATurnedCameraIsDrawnTurnedOnTheWall)
{
    m_world.AddGroup(u"Двор");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved. The picture is now red on the left and blue on the right.
    QPainter(&picture).fillRect(QRect(32, 0, 32, 48), Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    m_server.Serve("/t.jpg", ScriptedAnswer::Ok(bytes.toStdString()));
    m_world.AddCamera(u"Turned", m_server.Address(), u"t.jpg");
    m_group.push_back(1);
    // The turn is stored under the camera's address and path, so both must equal those given to
    // AddCamera, and it has to be there before the wall opens.
    ASSERT_TRUE(WriteCameraTurn(
        m_settings, QString::fromStdString(m_server.Address()), QStringLiteral("t.jpg"), {180, false}));
    auto viewer = OpenWall();
    const Tile tile = Tiles(*viewer).at(0);
    // The two halves meet at the tile's centre. Sampling a fifth of the width to each side, 120
    // pixels in a tile 600 wide, stays clear of both the seam and the tile's edges. After half a
    // turn blue is on the left.
    const QPoint left = tile.rect.center() - QPoint(tile.rect.width() / 5, 0);
    const QPoint right = tile.rect.center() + QPoint(tile.rect.width() / 5, 0);
    EXPECT_TRUE(WaitUntil([&] {
        const QImage image = CViewerDlgProbe::Surface(*viewer)->Copy();
        return SameColour(image.pixelColor(left), Qt::blue) && SameColour(image.pixelColor(right), Qt::red);
    }));
}

} // namespace
} // namespace tovi::test
