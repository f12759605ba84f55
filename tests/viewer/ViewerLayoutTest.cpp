/*
 * Checks the calculations behind the viewer: tile rectangles and layouts, camera URLs, the mapping
 * between the camera list and the table, and the steps of zoom and pan. Each test builds plain
 * values, calls the function and compares the result, so no window, server or event loop takes
 * part and the tests can run in any order. Larger sets of cases are structs fed to parameterised
 * tests, each holding an input beside its expected outcome. Expected rectangles follow from
 * integer division, which is why many areas are chosen to divide with a remainder.
 */
#include "viewer/ViewerLayout.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "viewer/ZoomPan.h"

namespace tovi {
namespace {

struct TileCase {
    int tile;
    QSize client;
    int left, top, right, bottom; // right and bottom exclusive
};

class TileRectTest : public ::testing::TestWithParam<TileCase> { };

TEST_P(TileRectTest, EdgesDropTheFraction)
{
    const TileCase& c = GetParam();
    const QRect rect = TileRect(c.tile, c.client);
    EXPECT_EQ(rect.left(), c.left);
    EXPECT_EQ(rect.top(), c.top);
    // QRect::right() and bottom() name the last pixel inside, so one is added to get the exclusive
    // edge.
    EXPECT_EQ(rect.right() + 1, c.right);
    EXPECT_EQ(rect.bottom() + 1, c.bottom);
}

// Tile 1 is the whole area, 2 and 3 share the top third, 4 takes the full width below. For 241 x
// 100 the halves meet at 120 (120.5) and the top row ends at 33 (33.3), so tile 3 is 121 wide and
// tile 4 is 67 high.
INSTANTIATE_TEST_SUITE_P(Tiles, TileRectTest,
    ::testing::Values(TileCase{1, {240, 268}, 0, 0, 240, 268}, TileCase{2, {240, 268}, 0, 0, 120, 89},
        TileCase{3, {240, 268}, 120, 0, 240, 89}, TileCase{4, {240, 268}, 0, 89, 240, 268},
        TileCase{2, {241, 100}, 0, 0, 120, 33}, TileCase{3, {241, 100}, 120, 0, 241, 33},
        TileCase{4, {241, 100}, 0, 33, 241, 100}));

// The parameterised suite above registers as Tiles/TileRectTest, so this plain test can use the
// same name. With 333 x 257 the top tiles meet at 166 and the rows at 85; the right and bottom
// tiles absorb the odd pixels.
TEST(TileRectTest, TopTilesMeetWithoutGapAndBottomTakesTheRest)
{
    const QSize client(333, 257);
    const QRect left = TileRect(2, client), right = TileRect(3, client), bottom = TileRect(4, client);
    EXPECT_EQ(left.right() + 1, right.left());
    EXPECT_EQ(left.bottom() + 1, bottom.top());
    EXPECT_EQ(right.right() + 1, client.width());
    EXPECT_EQ(bottom.bottom() + 1, client.height());
    EXPECT_FALSE(left.intersects(right));
}

TEST(CameraUrlTest, AddressAndPathGoInAsTyped)
{
    struct Case {
        std::u16string address, path;
        QString url;
    };
    // The URL is the address, one slash and the path, with nothing trimmed, escaped or merged: a
    // path that starts with a slash yields two, spaces stay, and an empty path still leaves the
    // slash after the host.
    const Case cases[] = {
        {u"10.0.0.5", u"image.jpg", QStringLiteral("http://10.0.0.5/image.jpg")},
        {u"cam.local:8080", u"snap?res=hi", QStringLiteral("http://cam.local:8080/snap?res=hi")},
        {u"10.0.0.5", u"/image.jpg", QStringLiteral("http://10.0.0.5//image.jpg")},
        {u" host ", u"a b.jpg", QStringLiteral("http:// host /a b.jpg")},
        {u"10.0.0.5/cgi", u"snap.jpg", QStringLiteral("http://10.0.0.5/cgi/snap.jpg")},
        {u"10.0.0.5", u"", QStringLiteral("http://10.0.0.5/")},
        {u"cam:81", u"", QStringLiteral("http://cam:81/")},
        {u"[::1]:8080", u"x.jpg", QStringLiteral("http://[::1]:8080/x.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraUrl(CameraRecord::Camera(u"C", c.address, c.path, u"", u"")), c.url);
}

// What the address brings beyond the plain form: its scheme, a whole path, a name beyond ASCII.
TEST(CameraUrlTest, AddressesAsCopiedFromABrowser)
{
    struct Case {
        std::u16string address, path;
        QString url;
    };
    const Case cases[] = {
        {u"http://192.168.0.90:8080", u"snap.jpg", QStringLiteral("http://192.168.0.90:8080/snap.jpg")},
        {u"HTTPS://cam:8443", u"", QStringLiteral("HTTPS://cam:8443/")},
        {u"https://cam", u"video.mjpg", QStringLiteral("https://cam/video.mjpg")},
        {u"10.0.0.5/cgi-bin/snap.cgi?ch=1&res=hi", u"",
            QStringLiteral("http://10.0.0.5/cgi-bin/snap.cgi?ch=1&res=hi")},
        {u"https://h/a?b=1", u"", QStringLiteral("https://h/a?b=1")},
        {u"[fe80::1]:8080", u"", QStringLiteral("http://[fe80::1]:8080/")},
        {u"\u043a\u0430\u043c\u0435\u0440\u0430.\u0440\u0444:8080", u"s.jpg",
            QStringLiteral("http://xn--80aaoslz.xn--p1ai:8080/s.jpg")},
        {u"https://\u0434\u043e\u043c.example/x", u"", QStringLiteral("https://xn--d1aqf.example/x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraUrl(CameraRecord::Camera(u"C", c.address, c.path, u"", u"")), c.url)
            << c.url.toStdString();
}

// Group, C1, C2, group, C3: the list holds the cameras only, and positions map both ways.
class CameraListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Groups take table indexes 0 and 3, so the cameras at 1, 2 and 4 become list positions 0,
        // 1 and 2.
        m_cameras.Append(CameraRecord::Group(u"Двор"));
        m_cameras.Append(CameraRecord::Camera(u"C1", u"a", u"1.jpg", u"", u""));
        m_cameras.Append(CameraRecord::Camera(u"C2", u"b", u"2.jpg", u"", u""));
        m_cameras.Append(CameraRecord::Group(u"Склад"));
        m_cameras.Append(CameraRecord::Camera(u"C3", u"c", u"3.jpg", u"", u""));
    }
    CameraTable m_cameras;
};

TEST_F(CameraListTest, NamesAreTheCamerasInTableOrder)
{
    EXPECT_EQ(CameraListNames(m_cameras),
        (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
}

// The two directions fail differently. A selection always yields a position, so 0 may mean C1 or
// no match, whereas a position outside the list yields no record at all.
TEST_F(CameraListTest, SelectionAndRecordMapBothWays)
{
    struct Case {
        int current;
        int position;
    };
    // Groups (0, 3) and an index past the end select position 0.
    for (Case c : {Case{1, 0}, Case{2, 1}, Case{4, 2}, Case{0, 0}, Case{3, 0}, Case{7, 0}, Case{-1, 0}})
        EXPECT_EQ(CameraListSelection(m_cameras, c.current), c.position) << "current " << c.current;
    EXPECT_EQ(CameraListRecord(m_cameras, 0), 1);
    EXPECT_EQ(CameraListRecord(m_cameras, 1), 2);
    // Position 2 leads to record 4, not 3, because the group between C2 and C3 is skipped.
    EXPECT_EQ(CameraListRecord(m_cameras, 2), 4);
    EXPECT_EQ(CameraListRecord(m_cameras, 3), std::nullopt);
    EXPECT_EQ(CameraListRecord(m_cameras, -1), std::nullopt);
}

// The selection is looked up by the current record's name, not by its index. The list positions
// here are 0, 1 and 2 for the three cameras, whose table indexes are 1, 2 and 3.
TEST(CameraListSelectionTest, LetterCaseIgnoredAndLastMatchWins)
{
    CameraTable cameras;
    cameras.Append(CameraRecord::Group(u"ВОРОТА"));
    cameras.Append(CameraRecord::Camera(u"ворота", u"a", u"1.jpg", u"", u""));
    cameras.Append(CameraRecord::Camera(u"Other", u"b", u"2.jpg", u"", u""));
    cameras.Append(CameraRecord::Camera(u"Ворота", u"c", u"3.jpg", u"", u""));
    // The group's name matches both cameras ignoring case (Cyrillic too); the later one wins.
    EXPECT_EQ(CameraListSelection(cameras, 0), 2);
    // Record 1 is itself the camera at position 0, yet its later namesake at position 2 is
    // selected.
    EXPECT_EQ(CameraListSelection(cameras, 1), 2);
    EXPECT_EQ(CameraListSelection(cameras, 2), 1);
}

// Any index outside the table, -1 included, gives a null pointer, so callers must test the result
// before using it. Index 0 is outside as long as the table is empty.
TEST(RecordAtTest, OnlyIndexesInsideTheTable)
{
    CameraTable cameras;
    EXPECT_EQ(RecordAt(cameras, 0), nullptr);
    cameras.Append(CameraRecord::Camera(u"C1", u"a", u"1.jpg", u"", u""));
    EXPECT_NE(RecordAt(cameras, 0), nullptr);
    EXPECT_EQ(RecordAt(cameras, 1), nullptr);
    EXPECT_EQ(RecordAt(cameras, -1), nullptr);
}

// One command applied to one state. Where applies is false, after repeats before: a refused
// command must leave all three values alone. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct ZoomCase {
    const char* name;
    ZoomPan before;
    int command;
    bool applies;
    ZoomPan after;
};

class ZoomPanTest : public ::testing::TestWithParam<ZoomCase> { };

TEST_P(ZoomPanTest, ConditionAndChange)
{
    const ZoomCase& c = GetParam();
    // A copy, because StepZoomPan changes its argument in place and the parameter is const.
    ZoomPan value = c.before;
    EXPECT_EQ(StepZoomPan(c.command, value), c.applies);
    EXPECT_EQ(value.zoom, c.after.zoom);
    EXPECT_EQ(value.panX, c.after.panX);
    EXPECT_EQ(value.panY, c.after.panY);
}

// Every step is 10, and a pan step is taken only while the pan is still short of the zoom in that
// direction; left and up count as positive. Zooming out does not pull the pan back: {20, 20, -20}
// becomes {10, 20, -20}. From such a state, panX 20 at zoom 10, left is refused, while right still
// works and gives 10.
INSTANTIATE_TEST_SUITE_P(Commands, ZoomPanTest,
    ::testing::Values(ZoomCase{"ZoomInWithoutLimit", {990, 0, 0}, kCmdZoomIn, true, {1000, 0, 0}},
        ZoomCase{"ZoomOutAtZeroDoesNothing", {0, 0, 0}, kCmdZoomOut, false, {0, 0, 0}},
        ZoomCase{"ZoomOutKeepsPan", {20, 20, -20}, kCmdZoomOut, true, {10, 20, -20}},
        ZoomCase{"LeftAtZoomZero", {0, 0, 0}, kCmdPanLeft, false, {0, 0, 0}},
        ZoomCase{"RightAtZoomZero", {0, 0, 0}, kCmdPanRight, false, {0, 0, 0}},
        ZoomCase{"UpAtZoomZero", {0, 0, 0}, kCmdPanUp, false, {0, 0, 0}},
        ZoomCase{"DownAtZoomZero", {0, 0, 0}, kCmdPanDown, false, {0, 0, 0}},
        ZoomCase{"FirstLeft", {10, 0, 0}, kCmdPanLeft, true, {10, 10, 0}},
        ZoomCase{"SecondLeft", {10, 10, 0}, kCmdPanLeft, false, {10, 10, 0}},
        ZoomCase{"FirstRight", {10, 0, 0}, kCmdPanRight, true, {10, -10, 0}},
        ZoomCase{"SecondRight", {10, -10, 0}, kCmdPanRight, false, {10, -10, 0}},
        ZoomCase{"FirstUp", {10, 0, 0}, kCmdPanUp, true, {10, 0, 10}},
        ZoomCase{"SecondUp", {10, 0, 10}, kCmdPanUp, false, {10, 0, 10}},
        ZoomCase{"FirstDown", {10, 0, 0}, kCmdPanDown, true, {10, 0, -10}},
        ZoomCase{"SecondDown", {10, 0, -10}, kCmdPanDown, false, {10, 0, -10}},
        ZoomCase{"LeftAfterZoomOutPastPan", {10, 20, 0}, kCmdPanLeft, false, {10, 20, 0}},
        ZoomCase{"RightAfterZoomOutPastPan", {10, 20, 0}, kCmdPanRight, true, {10, 10, 0}},
        ZoomCase{"UnknownCommand", {10, 0, 0}, kCmdContinue, false, {10, 0, 0}}),
    [](const ::testing::TestParamInfo<ZoomCase>& param) { return std::string(param.param.name); });

// A default ZoomPan starts at zero. Three steps go up to 30 and three come back to 0, where the
// fourth is refused and the zoom does not turn negative.
TEST(ZoomPanTest, ThreeInsThenFourOuts)
{
    ZoomPan value;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(StepZoomPan(kCmdZoomIn, value));
    EXPECT_EQ(value.zoom, 30);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(StepZoomPan(kCmdZoomOut, value));
    EXPECT_FALSE(StepZoomPan(kCmdZoomOut, value));
    EXPECT_EQ(value.zoom, 0);
}

} // namespace
} // namespace tovi

namespace tovi {
namespace {

struct GridCase {
    int cameras;
    int side;
};

class GridLayoutTest : public ::testing::TestWithParam<GridCase> { };

// Equal tiles in reading order, side by side without gap or overlap, all inside the area.
TEST_P(GridLayoutTest, SmallestGridThatHoldsTheCamerasWithEqualTilesInside)
{
    const GridCase& c = GetParam();
    std::vector<std::int32_t> cameras;
    // Numbered from 100, so a tile's camera cannot be mistaken for its index.
    for (int i = 0; i < c.cameras; ++i)
        cameras.push_back(100 + i);
    // 641 x 479 leaves a remainder for the sides 2, 3 and 4, which shows that leftover pixels stay
    // outside the tiles and do not make some of them larger.
    for (const QSize area : {QSize(1920, 1080), QSize(641, 479), QSize(240, 268)}) {
        const TileLayout layout = GridLayout(area, cameras);
        EXPECT_EQ(layout.kind, LayoutKind::Grid);
        EXPECT_EQ(GridSide(c.cameras), c.side);
        // Cameras beyond the largest grid get no tile: 17 cameras give 16.
        const int shown = std::min(c.cameras, kGridMaxTiles);
        ASSERT_EQ(static_cast<int>(layout.tiles.size()), shown);
        const QSize tileSize(area.width() / c.side, area.height() / c.side);
        for (int i = 0; i < shown; ++i) {
            const Tile& tile = layout.tiles[static_cast<std::size_t>(i)];
            EXPECT_EQ(tile.number, kTileGridFirst + i);
            EXPECT_EQ(tile.camera, 100 + i);
            EXPECT_EQ(tile.rect.size(), tileSize) << i;
            EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(tile.rect)) << i;
            // The column is the remainder and the row the quotient. With side 3 on 641 x 479, tile
            // 4 is at column 1, row 1, which is (213, 159).
            EXPECT_EQ(tile.rect.topLeft(),
                QPoint((i % c.side) * tileSize.width(), (i / c.side) * tileSize.height()))
                << i;
            // Comparing with the earlier tiles only still covers each pair once.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(tile.rect.intersects(layout.tiles[static_cast<std::size_t>(j)].rect))
                    << i << " " << j;
        }
    }
}

// The side is the smallest whose square holds the cameras, but at least 2 and at most 4: one
// camera still gets 2 x 2, five need 3, ten need 4, and 17 stay at 4.
INSTANTIATE_TEST_SUITE_P(Counts, GridLayoutTest,
    ::testing::Values(GridCase{1, 2}, GridCase{2, 2}, GridCase{3, 2}, GridCase{4, 2}, GridCase{5, 3},
        GridCase{6, 3}, GridCase{7, 3}, GridCase{8, 3}, GridCase{9, 3}, GridCase{10, 4}, GridCase{11, 4},
        GridCase{12, 4}, GridCase{13, 4}, GridCase{14, 4}, GridCase{15, 4}, GridCase{16, 4},
        GridCase{17, 4}));

TEST(LayoutValueTest, SingleAndTwoPlusOneAreTheTilesOfTheirRectangles)
{
    const QSize area(240, 268);
    const TileLayout single = SingleLayout(area, 7);
    ASSERT_EQ(single.tiles.size(), 1u);
    EXPECT_EQ(single.tiles[0].rect, TileRect(kTileSingle, area));
    EXPECT_EQ(single.tiles[0].camera, 7);
    // Cameras are handed out in the order top left, top right, bottom, and the tile numbers run on
    // from kTileTopLeft in that same order.
    const TileLayout layout = TwoPlusOneLayout(area, {4, 5, 6});
    ASSERT_EQ(layout.tiles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.tiles[static_cast<std::size_t>(i)].number, kTileTopLeft + i);
        EXPECT_EQ(layout.tiles[static_cast<std::size_t>(i)].rect, TileRect(kTileTopLeft + i, area));
        EXPECT_EQ(layout.tiles[static_cast<std::size_t>(i)].camera, 4 + i);
    }
}

TEST(LayoutValueTest, AResizedLayoutKeepsItsTilesAndCamerasAndTakesTheNewRectangles)
{
    const QSize from(240, 268), to(1000, 700);
    // Five entries make a grid of side 3. The -1 is carried along like any other value, so the
    // layout neither drops nor reorders an entry.
    const std::vector<std::int32_t> group{3, -1, 9, 4, 8};
    const TileLayout layouts[]
        = {SingleLayout(from, 7), TwoPlusOneLayout(from, {4, 5, 6}), GridLayout(from, group)};
    // The same layouts built directly at the new size supply the expected rectangles; numbers and
    // cameras are compared with the layouts before the resize.
    const TileLayout fresh[] = {SingleLayout(to, 7), TwoPlusOneLayout(to, {4, 5, 6}), GridLayout(to, group)};
    for (std::size_t n = 0; n < std::size(layouts); ++n) {
        const TileLayout resized = ResizedLayout(layouts[n], to);
        EXPECT_EQ(resized.kind, layouts[n].kind) << n;
        ASSERT_EQ(resized.tiles.size(), fresh[n].tiles.size()) << n;
        for (std::size_t i = 0; i < resized.tiles.size(); ++i) {
            EXPECT_EQ(resized.tiles[i].number, layouts[n].tiles[i].number) << n << " " << i;
            EXPECT_EQ(resized.tiles[i].camera, layouts[n].tiles[i].camera) << n << " " << i;
            EXPECT_EQ(resized.tiles[i].rect, fresh[n].tiles[i].rect) << n << " " << i;
        }
    }
    // A layout without tiles stays empty when resized.
    EXPECT_TRUE(ResizedLayout(TileLayout{}, to).tiles.empty());
}

} // namespace
} // namespace tovi

namespace tovi {
namespace {

// The big tile takes bigCells squared of the side squared cells, and the rest are single ones: 9 -
// 4 = 5 small tiles for side 3, 16 - 9 = 7 for side 4.
struct BigTileCase {
    WallShape shape;
    int side;
    int bigCells; // the big tile's side in cells
};

class BigTileLayoutTest : public ::testing::TestWithParam<BigTileCase> { };

// The big tile and the small ones cover the grid's cells exactly once: edges meet, no gap, no
// overlap; every tile is whole cells, so each keeps the area's proportions; what the division
// leaves over is less than one pixel a cell at the right and the bottom.
TEST_P(BigTileLayoutTest, TilesCoverTheCellsOnceAndKeepTheAreasShape)
{
    const BigTileCase& c = GetParam();
    const int capacity = WallCapacity(c.shape);
    // With the big tile one cell short of the side, the total is always twice the side: 1 + 5 = 6
    // and 1 + 7 = 8.
    ASSERT_EQ(capacity, 2 * c.side);
    std::vector<std::int32_t> cameras;
    // Three cameras more than fit, to show that the surplus gets no tile.
    for (int i = 0; i < capacity + 3; ++i)
        cameras.push_back(100 + i);
    // 7 x 5 is the tight case: with side 4 a cell is a single pixel, and 3 columns and 1 row of
    // pixels are left over.
    for (const QSize area :
        {QSize(1920, 1080), QSize(641, 479), QSize(240, 268), QSize(1001, 1001), QSize(7, 5)}) {
        const TileLayout layout = WallLayout(c.shape, area, cameras, false);
        ASSERT_EQ(static_cast<int>(layout.tiles.size()), capacity);
        const int w = area.width() / c.side;
        const int h = area.height() / c.side;
        std::vector<int> covered(static_cast<std::size_t>(c.side * c.side), 0);
        for (int i = 0; i < capacity; ++i) {
            const Tile& tile = layout.tiles[static_cast<std::size_t>(i)];
            EXPECT_EQ(tile.number, kTileGridFirst + i);
            EXPECT_EQ(tile.camera, 100 + i);
            const int cells = i == 0 ? c.bigCells : 1;
            EXPECT_EQ(tile.rect.size(), QSize(cells * w, cells * h)) << i << " at " << area.width();
            // The cell numbers below come from dividing the tile's corner by the cell size, which
            // means something only if the corner lies on a cell boundary.
            ASSERT_EQ(tile.rect.left() % w, 0);
            ASSERT_EQ(tile.rect.top() % h, 0);
            for (int y = tile.rect.top() / h; y < tile.rect.top() / h + cells; ++y) {
                for (int x = tile.rect.left() / w; x < tile.rect.left() / w + cells; ++x)
                    ++covered[static_cast<std::size_t>(y * c.side + x)];
            }
        }
        // Counting visits catches both faults at once: a gap leaves a 0, an overlap a 2.
        EXPECT_EQ(covered, std::vector<int>(covered.size(), 1)) << area.width() << "x" << area.height();
        EXPECT_LT(area.width() - c.side * w, c.side);
        EXPECT_LT(area.height() - c.side * h, c.side);
    }
}

// The order a user reads: the big tile, down the right column, then the bottom row from the left.
TEST_P(BigTileLayoutTest, SmallTilesDownTheRightThenAlongTheBottom)
{
    const BigTileCase& c = GetParam();
    const QSize area(1200, 900);
    const int w = area.width() / c.side;
    const int h = area.height() / c.side;
    // All tiles may show the same camera; only their positions matter here.
    std::vector<std::int32_t> cameras(static_cast<std::size_t>(WallCapacity(c.shape)), 1);
    const TileLayout layout = WallLayout(c.shape, area, cameras, false);
    std::vector<QPoint> expected{QPoint(0, 0)};
    // For 1+5 on 1200 x 900 a cell is 400 x 300: the right column starts at x 800 with y 0 and
    // 300, and the bottom row at y 600 with x 0, 400 and 800. The corner cell belongs to the
    // bottom row.
    for (int row = 0; row < c.bigCells; ++row)
        expected.emplace_back(c.bigCells * w, row * h);
    for (int column = 0; column < c.side; ++column)
        expected.emplace_back(column * w, c.bigCells * h);
    ASSERT_EQ(layout.tiles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(layout.tiles[i].rect.topLeft(), expected[i]) << i;
    // Fewer cameras than tiles: the tiles that are left stay black (none laid out).
    const std::vector<std::int32_t> two{4, 5};
    EXPECT_EQ(WallLayout(c.shape, area, two, false).tiles.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BigTileLayoutTest,
    ::testing::Values(BigTileCase{WallShape::OnePlusFive, 3, 2}, BigTileCase{WallShape::OnePlusSeven, 4, 3}));

// With the last argument false the side follows the cameras given: three need side 2, so tiles are
// 800 / 2 = 400 wide. With true the side is 4 whatever the count, so a page with few cameras keeps
// tiles of 200.
TEST(WallLayoutTest, GridPagesKeepTheFullWallsSide)
{
    const std::vector<std::int32_t> three{1, 2, 3};
    EXPECT_EQ(WallLayout(WallShape::Grid, QSize(800, 800), three, false).tiles[1].rect.width(), 400);
    EXPECT_EQ(WallLayout(WallShape::Grid, QSize(800, 800), three, true).tiles[1].rect.width(), 200);
}

// Each name must lead back to its own shape. Reading is exact: a different letter case or an
// unknown shape gives no value instead of falling back to the grid, so the caller has to choose
// the default.
TEST(WallLayoutTest, ShapeNamesBothWays)
{
    for (WallShape shape : {WallShape::Grid, WallShape::OnePlusFive, WallShape::OnePlusSeven})
        EXPECT_EQ(WallShapeOfName(WallShapeName(shape)), shape);
    EXPECT_EQ(WallShapeName(WallShape::OnePlusFive), QStringLiteral("1+5"));
    EXPECT_EQ(WallShapeOfName(QStringLiteral("1+6")), std::nullopt);
    EXPECT_EQ(WallShapeOfName(QStringLiteral("GRID")), std::nullopt);
    EXPECT_EQ(WallShapeOfName(QString()), std::nullopt);
}

} // namespace
} // namespace tovi
