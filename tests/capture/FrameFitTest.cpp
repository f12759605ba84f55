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
        FitCase{"ZoomCropsEveryEdge", QRect(L, T, 240, 268), QSize(640, 480), 20, 0, 0,
            QRect(20, 20, 600, 440), QRect(L + 9, T + 53, 222, 162)},
        FitCase{"WidePictureSpillsOverTheTile", QRect(L, T, 120, 89), QSize(1920, 1080), 0, 0, 0,
            QRect(0, 0, 1920, 1080), QRect(L - 10, T + 9, 140, 71)},
        FitCase{"PanRightShowsTheLeftEdge", QRect(L, T, 240, 268), QSize(640, 480), 10, 10, 0,
            QRect(0, 10, 620, 460), QRect(L + 9, T + 53, 222, 162)},
        FitCase{"PanLeft", QRect(L, T, 240, 268), QSize(640, 480), 10, -10, 0, QRect(20, 10, 620, 460),
            QRect(L + 9, T + 53, 222, 162)},
        FitCase{"PanDown", QRect(L, T, 240, 268), QSize(640, 480), 10, 0, 10, QRect(10, 0, 620, 460),
            QRect(L + 9, T + 53, 222, 162)},
        // a = 100 * 0.75 = 75, y = top + 50 - 37.
        FitCase{"SquareTileFillsWidth", QRect(L, T, 100, 100), QSize(640, 480), 0, 0, 0,
            QRect(0, 0, 640, 480), QRect(L + 9, T + 22, 82, 57)},
        // r = 2, a = 240 * 2 = 480: drawn taller than the tile, from top + 134 - 240.
        FitCase{"PortraitPictureInTallTile", QRect(L, T, 240, 268), QSize(300, 600), 0, 0, 0,
            QRect(0, 0, 300, 600), QRect(L + 9, T - 106 + 9, 222, 462)}),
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
    ASSERT_EQ(raw.source, QRect(-10, 0, 640, 480));
    const std::optional<FrameFit> fit = FitFrame(tile, QSize(640, 480), 0, 10, 0);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->source, QRect(0, 0, 630, 480));
    // 10 of 640 source columns are missing: 10 * 222 / 640 = 3 destination columns stay undrawn.
    EXPECT_EQ(fit->destination, QRect(L + 9 + 3, T + 53, 222 - 3, 162));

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
    // 222 surface columns from 2392 picture columns, 162 rows from 1744, over the whole picture.
    EXPECT_EQ(CoverSize(*zoomed, whole), QSize(241, 181));
}

} // namespace
} // namespace tovi
