#include "capture/FrameFit.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct FitCase {
    const char* name;
    QRect tile;
    QSize picture;
    int zoom, panX, panY;
    QRect source;
    QRect destination;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

// Tiles start at (5, 7) so that every offset from the tile's corner shows.
constexpr int L = 5;
constexpr int T = 7;

class FitExampleTest : public ::testing::TestWithParam<FitCase> { };

TEST_P(FitExampleTest, MatchesTheWorkedExample)
{
    const FitCase& c = GetParam();
    const FrameFit raw = FitFrameRaw(c.tile, c.picture, c.zoom, c.panX, c.panY);
    EXPECT_EQ(raw.source, c.source);
    EXPECT_EQ(raw.destination, c.destination);
    // Inside the picture, clipping changes nothing.
    const std::optional<FrameFit> clipped = FitFrame(c.tile, c.picture, c.zoom, c.panX, c.panY);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->source, c.source);
    EXPECT_EQ(clipped->destination, c.destination);
}

INSTANTIATE_TEST_SUITE_P(Examples, FitExampleTest,
    ::testing::Values(FitCase{"TallTileFillsWidth", QRect(L, T, 240, 268), QSize(640, 480), 0, 0, 0,
                          QRect(0, 0, 640, 480), QRect(L + 9, T + 53, 222, 162)},
        FitCase{"WideTileFillsHeight", QRect(L, T, 120, 89), QSize(640, 480), 0, 0, 0, QRect(0, 0, 640, 480),
            QRect(L + 10, T + 9, 100, 71)},
        // 20 rows off the top and bottom, 20 * 640 / 480 = 26.7 columns off each side.
        FitCase{"ZoomCropsEveryEdgeInProportion", QRect(L, T, 240, 268), QSize(640, 480), 20, 0, 0,
            QRect(27, 20, 586, 440), QRect(L + 9, T + 53, 222, 162)},
        // Filling the height would make it 158 wide in a 120-wide tile: it fills the width,
        // a = 120 * 0.5625 = 67.5, y = top + 44 - 33.
        FitCase{"WidePictureInWideTileFillsTheWidth", QRect(L, T, 120, 89), QSize(1920, 1080), 0, 0, 0,
            QRect(0, 0, 1920, 1080), QRect(L + 9, T + 11 + 9, 102, 49)},
        FitCase{"PanRightShowsTheLeftEdge", QRect(L, T, 240, 268), QSize(640, 480), 10, 10, 0,
            QRect(0, 10, 613, 460), QRect(L + 9, T + 53, 222, 162)},
        FitCase{"PanLeft", QRect(L, T, 240, 268), QSize(640, 480), 10, -10, 0, QRect(27, 10, 613, 460),
            QRect(L + 9, T + 53, 222, 162)},
        FitCase{"PanDown", QRect(L, T, 240, 268), QSize(640, 480), 10, 0, 10, QRect(13, 0, 614, 460),
            QRect(L + 9, T + 53, 222, 162)},
        // a = 100 * 0.75 = 75, y = top + 50 - 37.
        FitCase{"SquareTileFillsWidth", QRect(L, T, 100, 100), QSize(640, 480), 0, 0, 0,
            QRect(0, 0, 640, 480), QRect(L + 9, T + 22, 82, 57)},
        // r = 2: filling the width would make it 480 high in a 268-high tile; it fills the
        // height, a = 268 / 2 = 134, x = left + 120 - 67.
        FitCase{"PortraitPictureInTallTileFillsTheHeight", QRect(L, T, 240, 268), QSize(300, 600), 0, 0, 0,
            QRect(0, 0, 300, 600), QRect(L + 53 + 9, T + 9, 116, 250)},
        // A 16:9 camera in a 1000 x 800 viewer: filling the height would be 1422 wide.
        FitCase{"HdCameraInFiveByFourViewer", QRect(L, T, 1000, 800), QSize(1280, 720), 0, 0, 0,
            QRect(0, 0, 1280, 720), QRect(L + 9, T + 119 + 9, 982, 544)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameFitTest, OverZoomDrawsNothing)
{
    const QRect tile(L, T, 240, 268);
    EXPECT_TRUE(FitFrame(tile, QSize(640, 480), 230, 0, 0)) << "20 rows left";
    EXPECT_FALSE(FitFrame(tile, QSize(640, 480), 240, 0, 0)) << "no rows left";
    EXPECT_FALSE(FitFrame(tile, QSize(640, 480), 500, 0, 0));
    EXPECT_FALSE(FitFrame(tile, QSize(0, 0), 0, 0, 0));
    EXPECT_FALSE(FitFrame(QRect(L, T, 10, 10), QSize(640, 480), 0, 0, 0)) << "tile smaller than the band";
}

TEST(FrameFitTest, CropPastAnEdgeDrawsOnlyWhatExists)
{
    // Zoomed out with the pan left at 10: the crop starts 10 pixels left of the picture.
    const QRect tile(L, T, 240, 268);
    const FrameFit raw = FitFrameRaw(tile, QSize(640, 480), 0, 10, 0);
    // The pan of 10 rows is 13 columns across.
    ASSERT_EQ(raw.source, QRect(-13, 0, 640, 480));
    const std::optional<FrameFit> fit = FitFrame(tile, QSize(640, 480), 0, 10, 0);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->source, QRect(0, 0, 627, 480));
    // 13 of 640 source columns are missing: 13 * 222 / 640 = 4 destination columns stay undrawn.
    EXPECT_EQ(fit->destination, QRect(L + 9 + 4, T + 53, 222 - 4, 162));

    const std::optional<FrameFit> far = FitFrame(tile, QSize(640, 480), 0, 0, -1000);
    EXPECT_FALSE(far) << "a crop wholly outside the picture";
}

TEST(FrameFitTest, ClippedSourceNeverLeavesThePicture)
{
    const QSize picture(64, 48);
    const QRect tile(0, 0, 120, 89);
    for (int zoom = 0; zoom <= 30; zoom += 10)
        for (int pan = -40; pan <= 40; pan += 10) {
            const std::optional<FrameFit> fit = FitFrame(tile, picture, zoom, pan, -pan);
            if (!fit)
                continue;
            EXPECT_TRUE(QRect(QPoint(0, 0), picture).contains(fit->source)) << zoom << " " << pan;
            EXPECT_TRUE(FitFrameRaw(tile, picture, zoom, pan, -pan).destination.contains(fit->destination));
        }
}

TEST(FrameFitTest, CoverSizeKeepsOnePicturePixelPerSurfacePixel)
{
    const QSize whole(2592, 1944);
    const std::optional<FrameFit> fit = FitFrame(QRect(0, 0, 240, 268), whole, 0, 0, 0);
    ASSERT_TRUE(fit);
    EXPECT_EQ(CoverSize(*fit, whole), QSize(222, 162));
    const std::optional<FrameFit> zoomed = FitFrame(QRect(0, 0, 240, 268), whole, 100, 0, 0);
    ASSERT_TRUE(zoomed);
    // 222 surface columns from 2326 picture columns, 162 rows from 1744, over the whole picture.
    EXPECT_EQ(CoverSize(*zoomed, whole), QSize(248, 181));
}

/// The fit as the tile's shape alone chose it, for comparing with the fit in use.
QRect TileShapeDestination(const QRect& tile, QSize picture)
{
    const float r = static_cast<float>(picture.height()) / static_cast<float>(picture.width());
    const int W = tile.width();
    const int H = tile.height();
    if (H < W) {
        const float a = static_cast<float>(H) / r;
        return QRect(tile.left() + W / 2 - static_cast<int>(a * 0.5f) + 9, tile.top() + 9,
            static_cast<int>(a) - 18, H - 18);
    }
    const float a = static_cast<float>(W) * r;
    return QRect(tile.left() + 9, tile.top() + H / 2 - static_cast<int>(a * 0.5f) + 9, W - 18,
        static_cast<int>(a) - 18);
}

TEST(FrameFitTest, TheWholePictureFitsInEveryTileAndFittedOnesStayWhereTheyWere)
{
    const QSize pictures[] = {{640, 480}, {1280, 720}, {1920, 1080}, {720, 1280}, {1280, 1024}, {1000, 1000},
        {2592, 1944}, {3840, 1080}, {64, 48}, {1, 500}};
    int kept = 0;
    int changed = 0;
    for (const QSize picture : pictures)
        for (int width = 40; width <= 2000; width += 37)
            for (int height = 40; height <= 1500; height += 41) {
                const QRect tile(L, T, width, height);
                const FrameFit fit = FitFrameRaw(tile, picture, 0, 0, 0);
                const QRect inner = tile.adjusted(9, 9, -9, -9);
                ASSERT_TRUE(inner.contains(fit.destination) || fit.destination.isEmpty())
                    << picture.width() << "x" << picture.height() << " in " << width << "x" << height;
                const QRect old = TileShapeDestination(tile, picture);
                if (inner.contains(old) || old.isEmpty()) {
                    ASSERT_EQ(fit.destination, old)
                        << picture.width() << "x" << picture.height() << " in " << width << "x" << height;
                    ++kept;
                } else {
                    ++changed;
                }
            }
    EXPECT_GT(kept, 0);
    EXPECT_GT(changed, 0);
}

TEST(FrameFitTest, ZoomKeepsThePicturesShape)
{
    const QSize picture(1920, 1080);
    for (int zoom = 10; zoom <= 200; zoom += 10) {
        const FrameFit fit = FitFrameRaw(QRect(0, 0, 800, 600), picture, zoom, 0, 0);
        const double crop = static_cast<double>(fit.source.width()) / fit.source.height();
        EXPECT_NEAR(crop, 1920.0 / 1080.0, 0.003) << zoom;
        // The pan to either limit reaches exactly the picture's edge.
        EXPECT_EQ(FitFrameRaw(QRect(0, 0, 800, 600), picture, zoom, zoom, 0).source.left(), 0) << zoom;
        const QRect right = FitFrameRaw(QRect(0, 0, 800, 600), picture, zoom, -zoom, 0).source;
        EXPECT_EQ(right.left() + right.width(), 1920) << zoom;
    }
}

// A picture from a camera on its side is fitted, zoomed and panned as the picture a user sees:
// a 640x480 camera turned a quarter fits a tall tile as an upright 480x640 one does, the zoom
// counts the turned picture's rows, and the decoder is asked to cover the camera's own sides.
TEST(FrameFitTest, TurnedPictureFitsAsItIsSeen)
{
    const QRect tall(L, T, 300, 500);
    const QSize camera(640, 480);
    for (const PictureTurn turn : {PictureTurn{90, false}, PictureTurn{270, true}}) {
        for (const int zoom : {0, 20}) {
            const auto fit = FitTurnedFrame(tall, camera, turn, zoom, 10, -10);
            const auto upright = FitFrame(tall, QSize(480, 640), zoom, 10, -10);
            ASSERT_TRUE(fit && upright);
            EXPECT_EQ(fit->source, upright->source);
            EXPECT_EQ(fit->destination, upright->destination);
            EXPECT_LE(fit->source.bottom(), 639);
            EXPECT_LE(fit->source.right(), 479);
            const QSize cover = CoverSize(*fit, camera, turn);
            EXPECT_EQ(cover, CoverSize(*upright, QSize(480, 640)).transposed());
        }
    }
    const auto half = FitTurnedFrame(tall, camera, PictureTurn{180, true}, 0, 0, 0);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->destination, FitFrame(tall, camera, 0, 0, 0)->destination);
    EXPECT_EQ(CoverSize(*half, camera, PictureTurn{180, true}), CoverSize(*half, camera));
}

} // namespace
} // namespace tovi
