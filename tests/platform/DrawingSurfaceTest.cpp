/*
 * Draws on a surface held in memory and then reads back single pixels, or the bounding box of the
 * light ones, from a copy of it. Pixels nobody has drawn on read as black, so tests that look for
 * black marks or fills whiten the surface first. Expected edges follow QRect, whose right and
 * bottom are the last pixels inside: x 100 with width 200 ends at 299. The tests of the callback,
 * of detaching and of watches depend on the order of their calls, since each step changes what the
 * next one should report.
 */
#include "platform/DrawingSurface.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tovi {
namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

QImage Solid(QSize size, const QColor& colour)
{
    // A new QImage has uninitialised pixels, so the fill is needed before any of them is read.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A surface whose every pixel is white, so the black outline of a mark shows.
void Whiten(DrawingSurface& surface)
{
    surface.StretchCopy(Solid(QSize(1, 1), kWhite), QRect(0, 0, 1, 1), QRect(QPoint(0, 0), surface.Size()));
}

QColor At(const DrawingSurface& surface, int x, int y)
{
    // Each probe copies the surface, so code that reads many pixels should take one copy and keep
    // it, as the text test does.
    return surface.Copy().pixelColor(x, y);
}

// The parameter is the fill colour of the mark; the outline is black for each of them.
class StatusMarkTest : public ::testing::TestWithParam<QColor> {};

TEST_P(StatusMarkTest, FillsTheSevenPixelBoxWithABlackOutline)
{
    DrawingSurface surface(QSize(60, 60));
    Whiten(surface);
    const QRect tile(10, 20, 30, 30);
    surface.DrawStatusMark(tile, GetParam());
    // With the tile at (10, 20) the box covers pixels 13..19 by 23..29, and (l + 6, t + 6) = (16,
    // 26) is its middle.
    const int l = tile.left();
    const int t = tile.top();
    EXPECT_EQ(At(surface, l + 6, t + 6), GetParam());
    // Box (l+3,t+3)-(l+10,t+10), right and bottom exclusive.
    EXPECT_EQ(At(surface, l + 3, t + 6), kBlack);
    EXPECT_EQ(At(surface, l + 9, t + 6), kBlack);
    EXPECT_EQ(At(surface, l + 6, t + 3), kBlack);
    EXPECT_EQ(At(surface, l + 6, t + 9), kBlack);
    // The pixels just outside each side stay white, which together with the black ones fixes the
    // width and height at 7.
    EXPECT_EQ(At(surface, l + 2, t + 6), kWhite);
    EXPECT_EQ(At(surface, l + 10, t + 6), kWhite);
    EXPECT_EQ(At(surface, l + 6, t + 2), kWhite);
    EXPECT_EQ(At(surface, l + 6, t + 10), kWhite);
    EXPECT_EQ(At(surface, l + 3, t + 3), kWhite) << "a circle, not a square";
}

INSTANTIATE_TEST_SUITE_P(Colours, StatusMarkTest,
    ::testing::Values(QColor(255, 0, 0), QColor(0, 255, 0)));

TEST(DrawingSurfaceTest, MarkAtTheSurfaceEdgeIsClipped)
{
    // The surface has pixels 0..7, while the box of the mark would reach 9, so its right and
    // bottom sides fall outside.
    DrawingSurface surface(QSize(8, 8));
    surface.DrawStatusMark(QRect(0, 0, 8, 8), QColor(255, 0, 0));
    EXPECT_EQ(At(surface, 6, 6), QColor(255, 0, 0));
}

// The bounding box of the light pixels in an area (letters are smoothed at their edges).
QRect WhiteBox(const QImage& image, const QRect& area)
{
    // A default QRect is null, and uniting it with another gives that other one. The box therefore
    // grows from the first light pixel and stays empty if there is none.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(DrawingSurfaceTest, TextIsWhiteCentredInItsTileOnly)
{
    DrawingSurface surface(QSize(300, 100));
    const QRect tile(100, 0, 200, 100);
    surface.DrawTileText(tile, QStringLiteral("Загрузка..."), false);
    const QImage image = surface.Copy();
    const QRect letters = WhiteBox(image, image.rect());
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_TRUE(tile.contains(letters));
    // The tile's centre is (199, 49), since center() rounds (100 + 299) / 2 down. The tolerances
    // allow for letters that do not fill their line evenly.
    EXPECT_NEAR(letters.center().x(), tile.center().x(), 3);
    EXPECT_NEAR(letters.center().y(), tile.center().y(), 4);
    EXPECT_LT(letters.height(), 30) << "one line";
}

TEST(DrawingSurfaceTest, TextWithFillBlackensTheTileButNothingElse)
{
    DrawingSurface surface(QSize(300, 100));
    Whiten(surface);
    const QRect tile(100, 0, 200, 100);
    surface.DrawTileText(tile, QStringLiteral("Ошибка загрузки..."), true);
    // These pixels lie near the corners, out of reach of the centred text, so they show the fill
    // alone. Column 99 is the last one left of the tile.
    EXPECT_EQ(At(surface, 101, 1), kBlack);
    EXPECT_EQ(At(surface, 298, 98), kBlack);
    EXPECT_EQ(At(surface, 99, 50), kWhite);
    EXPECT_FALSE(WhiteBox(surface.Copy(), tile).isEmpty());
}

TEST(DrawingSurfaceTest, TextWithoutFillKeepsWhatIsBehind)
{
    DrawingSurface surface(QSize(200, 100));
    Whiten(surface);
    surface.DrawTileText(QRect(0, 0, 200, 100), QStringLiteral("Загрузка..."), false);
    EXPECT_EQ(At(surface, 2, 2), kWhite);
}

TEST(DrawingSurfaceTest, StretchCopyScalesTheSourcePartIntoTheDestination)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 0, 255));
    DrawingSurface surface(QSize(100, 100));
    // The source is the blue pixel alone, so red in the destination would mean that scaling read
    // beyond the source part. The destination covers x 10..49 and y 10..29.
    surface.StretchCopy(picture, QRect(1, 0, 1, 1), QRect(10, 10, 40, 20));
    EXPECT_EQ(At(surface, 12, 12), QColor(0, 0, 255));
    EXPECT_EQ(At(surface, 48, 28), QColor(0, 0, 255));
    EXPECT_EQ(At(surface, 9, 12), kBlack);
    EXPECT_EQ(At(surface, 50, 12), kBlack);
    EXPECT_EQ(At(surface, 30, 30), kBlack);
}

TEST(DrawingSurfaceTest, ChangedCallbackComesOncePerPaint)
{
    DrawingSurface surface(QSize(20, 20));
    int calls = 0;
    surface.SetChangedCallback([&calls] { ++calls; });
    surface.FillBlack(QRect(0, 0, 5, 5));
    surface.DrawStatusMark(QRect(0, 0, 20, 20), QColor(0, 255, 0));
    EXPECT_EQ(calls, 1) << "no repaint happened in between";
    QImage target(20, 20, QImage::Format_RGB32);
    QPainter painter(&target);
    // Painting arms the callback again: the two changes before it gave one call, and the next
    // change gives the second.
    surface.PaintTo(painter);
    surface.FillBlack(QRect(0, 0, 5, 5));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(target.pixelColor(6, 6), QColor(0, 255, 0)) << "the paint shows the surface";
}

TEST(DrawingSurfaceTest, DetachedSurfaceDrawsAndCallsNothing)
{
    DrawingSurface surface(QSize(40, 40));
    Whiten(surface);
    int calls = 0;
    // Set after the whitening, so that change is not counted. The whitening itself has to come
    // before Detach, after which drawing has no effect.
    surface.SetChangedCallback([&calls] { ++calls; });
    surface.Detach();
    surface.FillBlack(QRect(0, 0, 40, 40));
    surface.DrawStatusMark(QRect(0, 0, 40, 40), QColor(255, 0, 0));
    surface.DrawTileText(QRect(0, 0, 40, 40), QStringLiteral("x"), true);
    surface.StretchCopy(Solid(QSize(1, 1), kBlack), QRect(0, 0, 1, 1), QRect(0, 0, 40, 40));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(WhiteBox(surface.Copy(), QRect(0, 0, 40, 40)), QRect(0, 0, 40, 40));
}

TEST(DrawingSurfaceTest, WatchTellsWhetherAnythingDrewOverAPicture)
{
    DrawingSurface surface(QSize(100, 100));
    const auto mine = surface.AddWatch();
    const auto other = surface.AddWatch();
    const QRect area(20, 20, 50, 50);
    const QImage picture = Solid(QSize(4, 4), kWhite);
    EXPECT_FALSE(surface.IsUntouched(mine, area)) << "nothing copied yet";
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), area, mine);
    EXPECT_TRUE(surface.IsUntouched(mine, area));
    // The picture covers rows 20..69, and this area also asks about row 70.
    EXPECT_FALSE(surface.IsUntouched(mine, QRect(20, 20, 50, 51)));
    surface.DrawStatusMark(QRect(0, 0, 10, 10), QColor(255, 0, 0)); // outside
    EXPECT_TRUE(surface.IsUntouched(mine, area));

    // This destination overlaps the area in pixels 60..69 both ways. A copy made under another
    // watch counts as drawing over this one.
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), QRect(60, 60, 30, 30), other);
    EXPECT_FALSE(surface.IsUntouched(mine, area)) << "another picture spilled over it";
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), area, mine);
    surface.DrawTileText(QRect(0, 0, 100, 100), QStringLiteral("x"), true);
    EXPECT_FALSE(surface.IsUntouched(mine, area));
    // A fresh copy under the same watch makes the area untouched again, so the next mark is judged
    // by itself.
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), area, mine);
    // The box covers pixels 14..20 and the area starts at 20, so they share only (20, 20), a
    // corner the circle leaves blank.
    surface.DrawStatusMark(QRect(11, 11, 10, 10), QColor(0, 255, 0)); // box (14,14)-(21,21)
    EXPECT_TRUE(surface.IsUntouched(mine, area)) << "only the circle's empty corner lies on the picture";
    // Pixels 17..23 now overlap the area in 20..23, where the circle does draw.
    surface.DrawStatusMark(QRect(14, 14, 10, 10), QColor(0, 255, 0)); // box (17,17)-(24,24)
    EXPECT_FALSE(surface.IsUntouched(mine, area));
}

TEST(DrawingSurfaceTest, EmptySurfaceIgnoresSteps)
{
    // A size of zero gives a null image, on which a QPainter cannot begin, so each step has to
    // return without drawing.
    DrawingSurface surface(QSize(0, 0));
    surface.DrawStatusMark(QRect(0, 0, 10, 10), QColor(255, 0, 0));
    surface.DrawTileText(QRect(0, 0, 10, 10), QStringLiteral("x"), true);
    EXPECT_TRUE(surface.Copy().isNull());
}

} // namespace
} // namespace tovi
