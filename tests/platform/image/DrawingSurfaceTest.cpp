/*
 * Checks an off-screen drawing surface by running drawing steps on it and reading the result back
 * as an image, so no window is needed. Besides the pixels, the tests follow what the surface
 * remembers between steps: the area changed since it was last taken, the callback that announces
 * the first such change, the watches that tell whether a copied picture is still uncovered, and
 * the marks already shown. Order matters throughout: a pending change keeps the callback silent
 * until it is taken or painted, so tests take it before they count calls or measure an area.
 * Positions are logical pixels for the steps and device pixels in the copied image, which differ
 * once a ratio is given. Each test builds its own surface.
 */
#include "platform/image/DrawingSurface.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/image/JpegDecoder.h"
#include "tests/support/JpegSamples.h"

namespace tovi {
namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// One pixel of a plain colour is enough to cover a surface when stretched, because there is no
// second colour for a filter to blend in; exact colour comparisons rely on that.
QImage Solid(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A surface whose every pixel is white, so the black outline of a mark shows.
void Whiten(DrawingSurface& surface)
{
    // This is an ordinary drawing step, so it leaves a changed area behind and would set off a
    // callback. Tests that count calls whiten the surface before they install theirs.
    surface.StretchCopy(Solid(QSize(1, 1), kWhite), QRect(0, 0, 1, 1), QRect(QPoint(0, 0), surface.Size()));
}

// The position is a pixel of the copied image, which equals a logical position only at ratio 1.
// Tests with another ratio convert with ToDevice or read the copy directly.
QColor At(const DrawingSurface& surface, int x, int y)
{
    return surface.Copy().pixelColor(x, y);
}

class StatusMarkTest : public ::testing::TestWithParam<QColor> { };

TEST_P(StatusMarkTest, FillsTheSevenPixelBoxWithABlackOutline)
{
    DrawingSurface surface(QSize(60, 60));
    Whiten(surface);
    const QRect tile(10, 20, 30, 30);
    surface.DrawStatusMark(tile, GetParam());
    const int l = tile.left();
    const int t = tile.top();
    // The tile starts at (10,20), so the box covers x 13 to 19 and y 23 to 29, and this is its
    // centre, (16,26). The probes below follow the two middle lines outwards: 13 and 19 are the
    // outline, 12 and 20 are already background.
    EXPECT_EQ(At(surface, l + 6, t + 6), GetParam());
    // Box (l+3,t+3)-(l+10,t+10), right and bottom exclusive.
    EXPECT_EQ(At(surface, l + 3, t + 6), kBlack);
    EXPECT_EQ(At(surface, l + 9, t + 6), kBlack);
    EXPECT_EQ(At(surface, l + 6, t + 3), kBlack);
    EXPECT_EQ(At(surface, l + 6, t + 9), kBlack);
    EXPECT_EQ(At(surface, l + 2, t + 6), kWhite);
    EXPECT_EQ(At(surface, l + 10, t + 6), kWhite);
    EXPECT_EQ(At(surface, l + 6, t + 2), kWhite);
    EXPECT_EQ(At(surface, l + 6, t + 10), kWhite);
    EXPECT_EQ(At(surface, l + 3, t + 3), kWhite) << "a circle, not a square";
}

INSTANTIATE_TEST_SUITE_P(Colours, StatusMarkTest, ::testing::Values(QColor(255, 0, 0), QColor(0, 255, 0)));

// The box would run from 3 to 9 in both directions, but the surface ends at 7, so two columns and
// two rows fall off. The centre (6,6) is still inside and must be filled.
TEST(DrawingSurfaceTest, MarkAtTheSurfaceEdgeIsClipped)
{
    DrawingSurface surface(QSize(8, 8));
    surface.DrawStatusMark(QRect(0, 0, 8, 8), QColor(255, 0, 0));
    EXPECT_EQ(At(surface, 6, 6), QColor(255, 0, 0));
}

// The bounding box of the light pixels in an area (letters are smoothed at their edges).
QRect WhiteBox(const QImage& image, const QRect& area)
{
    // Starts as a null rectangle, which a union replaces with the first light pixel found. With no
    // light pixel it stays empty, and callers test for that to tell whether any text was drawn.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The surface is left black so that the letters are its light pixels, and the whole image is
// searched so that text outside the tile is found too. The tile's centre is (199,49), so the
// letters' centre may lie at x 196 to 202 and y 45 to 53.
TEST(DrawingSurfaceTest, TextIsWhiteCentredInItsTileOnly)
{
    DrawingSurface surface(QSize(300, 100));
    const QRect tile(100, 0, 200, 100);
    surface.DrawTileText(tile, QStringLiteral("Загрузка..."), false);
    const QImage image = surface.Copy();
    const QRect letters = WhiteBox(image, image.rect());
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_TRUE(tile.contains(letters));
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
    // The tile covers x 100 to 299 and y 0 to 99. Two probes sit one pixel in from opposite
    // corners, away from the centred text, and the third is in the last column before the tile.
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
    // White letters cannot be told from the white background, so the probe is a corner far from
    // the centred text: it turns black if the tile is cleared first.
    EXPECT_EQ(At(surface, 2, 2), kWhite);
}

TEST(DrawingSurfaceTest, StretchCopyScalesTheSourcePartIntoTheDestination)
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 0, 255));
    DrawingSurface surface(QSize(100, 100));
    // Takes the blue right-hand pixel alone. The exact blue expected near both ends of the
    // destination means that the filter must not reach across the source's edge to the red
    // neighbour. The destination covers x 10 to 49 and y 10 to 29, so the three black probes lie
    // one pixel outside it.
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
    // Painting hands over the pending change, which arms the callback again: the two steps before
    // it gave one call between them, and the fill after it gives the second.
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
    surface.SetChangedCallback([&calls] { ++calls; });
    // From here on steps must leave both the pixels and the callback alone, while Copy() still
    // returns the last picture.
    surface.Detach();
    surface.FillBlack(QRect(0, 0, 40, 40));
    surface.DrawStatusMark(QRect(0, 0, 40, 40), QColor(255, 0, 0));
    surface.DrawTileText(QRect(0, 0, 40, 40), QStringLiteral("x"), true);
    surface.StretchCopy(Solid(QSize(1, 1), kBlack), QRect(0, 0, 1, 1), QRect(0, 0, 40, 40));
    EXPECT_EQ(calls, 0);
    // The fill, the text with its black background and the black picture would each cover the
    // whole surface, so a white box of full size means that none of them was carried out.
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
    // One row taller than what was copied: row 70 never held this watch's picture, so the answer
    // is no although nothing was drawn over it.
    EXPECT_FALSE(surface.IsUntouched(mine, QRect(20, 20, 50, 51)));
    surface.DrawStatusMark(QRect(0, 0, 10, 10), QColor(255, 0, 0)); // outside
    EXPECT_TRUE(surface.IsUntouched(mine, area));

    // Covers x and y from 60 to 89 and so overlaps the watched area, which ends at 69, in one
    // corner. A copy made under another watch counts as drawing over the picture just as a mark or
    // a text does.
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), QRect(60, 60, 30, 30), other);
    EXPECT_FALSE(surface.IsUntouched(mine, area)) << "another picture spilled over it";
    // A fresh copy under the same watch makes the area untouched again. It is repeated before the
    // next steps so that each check judges what came after it.
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), area, mine);
    surface.DrawTileText(QRect(0, 0, 100, 100), QStringLiteral("x"), true);
    EXPECT_FALSE(surface.IsUntouched(mine, area));
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), area, mine);
    // The box meets the area, which starts at (20,20), in that single pixel, its own bottom right
    // corner. The circle leaves that pixel out, so the answer must follow the pixels drawn and not
    // the box.
    surface.DrawStatusMark(QRect(11, 11, 10, 10), QColor(0, 255, 0)); // box (14,14)-(21,21)
    EXPECT_TRUE(surface.IsUntouched(mine, area)) << "only the circle's empty corner lies on the picture";
    surface.DrawStatusMark(QRect(14, 14, 10, 10), QColor(0, 255, 0)); // box (17,17)-(24,24)
    EXPECT_FALSE(surface.IsUntouched(mine, area));
}

// Copies made under a watch are counted by where their centre falls. The right-hand destination
// spans x 90 to 209, so its centre, 149, belongs to the right tile although it also overlaps the
// left one. Asking for the whole surface adds up both tiles: 3 + 1 = 4.
TEST(DrawingSurfaceTest, PicturesDrawnCountsEachTilesCopies)
{
    DrawingSurface surface(QSize(200, 100));
    const auto left = surface.AddWatch();
    const auto right = surface.AddWatch();
    const QRect leftTile(0, 0, 100, 100), rightTile(100, 0, 100, 100);
    const QImage picture = Solid(QSize(4, 4), kWhite);
    for (int i = 0; i < 3; ++i)
        surface.StretchCopy(picture, QRectF(0, 0, 4, 4), QRect(10, 10, 80, 80), leftTile, left);
    // A destination wider than its tile still counts for the tile that holds its centre.
    surface.StretchCopy(picture, QRectF(0, 0, 4, 4), QRect(90, 0, 120, 100), rightTile, right);
    surface.StretchCopy(picture, QRect(0, 0, 4, 4), QRect(0, 0, 10, 10)); // no watch: not a tile's picture
    surface.DrawStatusMark(leftTile, QColor(255, 0, 0));
    EXPECT_EQ(surface.PicturesDrawn(leftTile), 3U);
    EXPECT_EQ(surface.PicturesDrawn(rightTile), 1U);
    EXPECT_EQ(surface.PicturesDrawn(QRect(0, 0, 200, 100)), 4U);
}

// A surface of no size has no pixels to draw on, so the steps must return quietly and the copy is
// a null image.
TEST(DrawingSurfaceTest, EmptySurfaceIgnoresSteps)
{
    DrawingSurface surface(QSize(0, 0));
    surface.DrawStatusMark(QRect(0, 0, 10, 10), QColor(255, 0, 0));
    surface.DrawTileText(QRect(0, 0, 10, 10), QStringLiteral("x"), true);
    EXPECT_TRUE(surface.Copy().isNull());
}

// Every pixel that differs between two copies of a surface.
QRegion Differences(const QImage& before, const QImage& after)
{
    // Built from single pixels, yet comparable with a region made of whole rectangles, because
    // regions are equal when they cover the same points. Both images must have the same size,
    // since the loops run over the first one's.
    QRegion changed;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed += QRect(x, y, 1, 1);
    return changed;
}

// One drawing step with the largest area it may report. The step is kept as a function so that the
// test can take its picture of the surface before running it.
struct ChangeCase {
    const char* name;
    std::function<void(DrawingSurface&)> step;
    QRect bound; // what the changed area may cover at most
};

class ChangedAreaTest : public ::testing::TestWithParam<ChangeCase> { };

TEST_P(ChangedAreaTest, CoversEveryChangedPixelAndLittleElse)
{
    DrawingSurface surface(QSize(200, 160));
    // Grey, so that the white text, the black fill and the mark's colours all show.
    surface.StretchCopy(Solid(QSize(1, 1), QColor(128, 128, 128)), QRect(0, 0, 1, 1), QRect(0, 0, 200, 160));
    (void)surface.TakeChanged();
    // The grey background's own change has been taken by now, so what is taken after the step
    // belongs to the step alone.
    const QImage before = surface.Copy();
    GetParam().step(surface);
    const QRegion changed = surface.TakeChanged();
    // The reported area is held from both sides: it must contain each pixel that really differs
    // and must stay inside the bound. The first keeps stale pixels off the screen, the second
    // keeps repaints small.
    const QRegion drawn = Differences(before, surface.Copy());
    ASSERT_FALSE(drawn.isEmpty()) << "the step draws something";
    EXPECT_TRUE((drawn - changed).isEmpty()) << "a changed pixel would not be repainted";
    EXPECT_TRUE((changed - GetParam().bound).isEmpty()) << "more than the step's area is repainted";
    EXPECT_TRUE(surface.TakeChanged().isEmpty()) << "taken once";
}

// Leaves 40 columns and 30 rows free on each side of the 200 x 160 surface, so a step that spills
// out of the tile shows in the differences.
const QRect kTile(40, 30, 120, 100);

INSTANTIATE_TEST_SUITE_P(Steps, ChangedAreaTest,
    ::testing::Values(
        ChangeCase{"mark", [](DrawingSurface& s) { s.DrawStatusMark(kTile, QColor(255, 0, 0)); },
            QRect(43, 33, 7, 7)},
        ChangeCase{"text",
            [](DrawingSurface& s) { s.DrawTileText(kTile, QStringLiteral("Загрузка..."), false); }, kTile},
        ChangeCase{"text with fill",
            [](DrawingSurface& s) { s.DrawTileText(kTile, QStringLiteral("Ошибка загрузки..."), true); },
            kTile},
        ChangeCase{"fill", [](DrawingSurface& s) { s.FillBlack(QRect(5, 6, 30, 20)); }, QRect(5, 6, 30, 20)},
        ChangeCase{"picture",
            [](DrawingSurface& s) {
                s.StretchCopy(
                    Solid(QSize(8, 8), QColor(10, 20, 30)), QRect(0, 0, 8, 8), QRect(60, 50, 70, 40));
            },
            QRect(60, 50, 70, 40)},
        ChangeCase{"picture wider than its tile",
            [](DrawingSurface& s) {
                // The destination reaches from x -100 to 299 and is cut to the tile's columns, 40
                // to 159, while its rows, 40 to 89, already fit. Hence the bound (40,40) 120 x 50:
                // the reported area is the clipped one.
                s.StretchCopy(Solid(QSize(8, 2), QColor(10, 20, 30)), QRectF(0, 0, 8, 2),
                    QRect(-100, 40, 400, 50), kTile);
            },
            QRect(40, 40, 120, 50)}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) {
        // Test names may hold only letters, digits and underscores, so a name such as "text with
        // fill" becomes "text_with_fill".
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DrawingSurfaceTest, BurstOfMarksCallsOnceAndLeavesOnlyTheirBoxes)
{
    DrawingSurface surface(QSize(400, 300));
    (void)surface.TakeChanged();
    int calls = 0;
    surface.SetChangedCallback([&calls] { ++calls; });
    const QRect left(0, 0, 200, 150);
    const QRect right(200, 0, 200, 150);
    // Makes 600 marks, alternating between the tiles and between the colours. The first one calls
    // back and the rest only add to the pending change, which must stay two boxes, each 3 pixels
    // in from its tile's corner, and not grow into one rectangle spanning both.
    for (int i = 0; i < 300; ++i) {
        surface.DrawStatusMark(i % 2 ? left : right, QColor(255, 0, 0));
        surface.DrawStatusMark(i % 2 ? left : right, QColor(0, 255, 0));
    }
    EXPECT_EQ(calls, 1) << "nothing took the changes in between";
    EXPECT_EQ(surface.TakeChanged(), QRegion(QRect(3, 3, 7, 7)) + QRegion(QRect(203, 3, 7, 7)));

    // The same colour once more changes no pixel: nothing to repaint, no call.
    surface.DrawStatusMark(left, QColor(0, 255, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(surface.TakeChanged().isEmpty());
    surface.DrawStatusMark(left, QColor(255, 0, 0));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(surface.TakeChanged(), QRegion(QRect(3, 3, 7, 7)));
    // The callback refers to the local counter, which is destroyed before the surface, so it is
    // removed while the counter still exists.
    surface.SetChangedCallback(nullptr);
}

// The surface remembers the colour each mark had when the changes were last taken, and compares
// with that instead of with the previous step. A mark that flickers and returns to the taken
// colour therefore drops out of the pending change.
TEST(DrawingSurfaceTest, MarkBackToTheTakenColourLeavesNothingToRepaint)
{
    const QRect tile(0, 0, 200, 150);
    const QRegion box(QRect(3, 3, 7, 7));
    DrawingSurface surface(QSize(400, 300));
    surface.DrawStatusMark(tile, QColor(0, 255, 0));
    EXPECT_EQ(surface.TakeChanged(), box) << "a new mark is repainted";
    // Red and back to green between two takes: the screen already shows that green.
    surface.DrawStatusMark(tile, QColor(255, 0, 0));
    surface.DrawStatusMark(tile, QColor(0, 255, 0));
    EXPECT_TRUE(surface.TakeChanged().isEmpty());
    // Another colour at the take is repainted.
    surface.DrawStatusMark(tile, QColor(255, 0, 0));
    EXPECT_EQ(surface.TakeChanged(), box);
    // Something else drawn over the box between the flicker: repainted with its mark.
    surface.DrawStatusMark(tile, QColor(0, 255, 0));
    // The mark ends in the red it had at the last take, but the fill has changed pixels around it.
    // The area to repaint is the whole fill, which contains the mark's box.
    surface.FillBlack(QRect(0, 0, 20, 20));
    surface.DrawStatusMark(tile, QColor(255, 0, 0));
    EXPECT_EQ(surface.TakeChanged(), QRegion(QRect(0, 0, 20, 20)));
    // After a resize every mark is new again.
    surface.Resize(QSize(400, 300), 1);
    (void)surface.TakeChanged();
    // The same red as at the last take before the resize. It would be left out if the remembered
    // colours survived, and the emptied surface would then reach the screen without its mark.
    surface.DrawStatusMark(tile, QColor(255, 0, 0));
    EXPECT_EQ(surface.TakeChanged(), box);
}

TEST(DrawingSurfaceTest, PaintOfARegionDrawsOnlyThatRegion)
{
    DrawingSurface surface(QSize(50, 40));
    Whiten(surface);
    QImage target(50, 40, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    // The surface is white and the target black, so the pixels that differ afterwards are exactly
    // those painted. The two rectangles lie apart to show that the gap between them is not painted
    // along with them.
    surface.PaintTo(painter, QRegion(QRect(10, 5, 8, 6)) + QRegion(QRect(30, 20, 4, 4)));
    painter.end();
    EXPECT_EQ(Differences(Solid(QSize(50, 40), kBlack), target),
        QRegion(QRect(10, 5, 8, 6)) + QRegion(QRect(30, 20, 4, 4)));
}

TEST(DrawingSurfaceTest, StretchNeverDrawsOutsideItsClip)
{
    DrawingSurface surface(QSize(300, 200));
    Whiten(surface);
    const QRect tile(100, 50, 100, 80);
    const QColor colour(200, 30, 60);
    // A wide picture whose fit overruns the tile on both sides and the surface on the left.
    surface.StretchCopy(Solid(QSize(64, 8), colour), QRectF(0, 0, 64, 8), QRect(-40, 60, 380, 60), tile);
    const QImage image = surface.Copy();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // What may be coloured is the overlap of tile and destination, x 100 to 199 and y 60
            // to 119. Rows 50 to 59 and 120 to 129 belong to the tile but not to the picture, so
            // they keep their white.
            const bool inside = (tile & QRect(-40, 60, 380, 60)).contains(x, y);
            ASSERT_EQ(image.pixelColor(x, y), inside ? colour : kWhite) << x << "," << y;
        }
}

struct ResampleCase {
    QSize picture;
    QRectF source;
    QSize destination;
};

class ResampleTest : public ::testing::TestWithParam<ResampleCase> { };

// The stretch must look like Qt's smooth scale of the same part of the picture.
TEST_P(ResampleTest, MatchesQtSmoothScaleWithinATolerance)
{
    const ResampleCase& c = GetParam();
    const test::Bytes jpeg = test::EncodeTestJpeg(c.picture.width(), c.picture.height(), 5, 85, 3);
    const std::optional<DecodedPicture> decoded = DecodeJpeg(jpeg, QSize());
    ASSERT_TRUE(decoded);
    const QImage& picture = decoded->image;
    const QRect whole(QPoint(0, 0), c.destination);
    // Twenty pixels larger than the destination, which is moved in by ten, so a black border
    // remains on all sides to show any drawing past the edge.
    DrawingSurface surface(c.destination + QSize(20, 20));
    const QRect destination = whole.translated(10, 10);
    surface.StretchCopy(picture, c.source, destination, destination);
    const QImage drawn = surface.Copy().copy(destination);
    // The part is cut out before it is scaled, so the reference filter sees no pixels beyond the
    // crop. The surface must treat the crop's edge the same way to stay within the tolerance.
    const QImage reference = picture.copy(c.source.toRect())
                                 .scaled(c.destination, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    int largest = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += std::abs(d);
                largest = std::max(largest, std::abs(d));
            }
        }
    // Averages over three channels per pixel. The mean catches a slight shift spread over the
    // whole picture, while the largest difference catches an error in a few pixels that the mean
    // would dilute.
    const double mean = static_cast<double>(sum) / (3.0 * drawn.width() * drawn.height());
    EXPECT_LT(mean, 2.5);
    EXPECT_LE(largest, 40);
    EXPECT_EQ(At(surface, 9, 9), kBlack) << "nothing outside the destination";
    EXPECT_EQ(At(surface, destination.right() + 1, destination.bottom() + 1), kBlack);
}

// The sizes lie on both sides of the limit below which the bilinear stretch declines a picture,
// half the source's size: 597/960 is 0.62, while the crop's 300/640 is 0.47 and the last case's
// 160/1296 is 0.12.
INSTANTIATE_TEST_SUITE_P(Sizes, ResampleTest,
    ::testing::Values(ResampleCase{{640, 480}, {0, 0, 640, 480}, {1368, 1022}}, // enlarged
        ResampleCase{{960, 540}, {0, 0, 960, 540}, {597, 328}},                 // shrunk
        ResampleCase{{1920, 1080}, {0, 0, 1920, 1080}, {1830, 1022}},           // nearly its size
        ResampleCase{{800, 600}, {80, 40, 640, 520}, {300, 260}},               // a zoomed crop
        ResampleCase{{1296, 972}, {0, 0, 1296, 972}, {160, 120}}));             // to far below half

TEST(DrawingSurfaceTest, SourceOfTheDestinationsSizeIsCopiedAsItIs)
{
    const test::Bytes jpeg = test::EncodeTestJpeg(320, 240, 9);
    const std::optional<DecodedPicture> decoded = DecodeJpeg(jpeg, QSize());
    ASSERT_TRUE(decoded);
    DrawingSurface surface(QSize(300, 220));
    const QRect tile(0, 0, 200, 220);
    // The part (40, 20) 250 x 200 into (-10, 10): the left ten columns fall off the surface and
    // the right fifty past the tile.
    surface.StretchCopy(decoded->image, QRectF(40, 20, 250, 200), QRect(-10, 10, 250, 200), tile);
    const QImage image = surface.Copy();
    // Source and destination have the same size, so no filter may touch the pixels and the match
    // is exact. Surface column 0 is the destination's eleventh, which makes its source column 40 +
    // 10 = 50; row 10 is the destination's first, source row 20.
    EXPECT_EQ(image.copy(0, 10, 200, 200), decoded->image.copy(50, 20, 200, 200));
    EXPECT_EQ(image.copy(200, 0, 100, 220), Solid(QSize(100, 220), kBlack));
}

struct CoverCase {
    const char* name;
    std::function<void(DrawingSurface&)> step;
};

class RememberedMarkTest : public ::testing::TestWithParam<CoverCase> { };

// A drawer that skips a repeated mark must still draw it again once anything may have covered it.
TEST_P(RememberedMarkTest, IsDrawnAgainAfterAnyOtherStep)
{
    DrawingSurface surface(QSize(200, 100));
    const QRect tile(0, 0, 100, 100);
    const QColor green(0, 255, 0);
    // Handed to both draws of the mark below. Since tile and colour are the same, the second could
    // be skipped on the memo's word, which must no longer hold once the surface has been drawn on
    // in between.
    DrawingSurface::MarkMemo memo;
    surface.DrawStatusMark(tile, green, memo);
    ASSERT_EQ(At(surface, 6, 6), green);
    GetParam().step(surface);
    surface.DrawStatusMark(tile, green, memo);
    EXPECT_EQ(At(surface, 6, 6), green);
    EXPECT_EQ(At(surface, 3, 6), kBlack) << "with its outline";
}

INSTANTIATE_TEST_SUITE_P(Steps, RememberedMarkTest,
    ::testing::Values(CoverCase{"fill", [](DrawingSurface& s) { s.FillBlack(QRect(0, 0, 20, 20)); }},
        CoverCase{"text_with_fill",
            [](DrawingSurface& s) { s.DrawTileText(QRect(0, 0, 100, 100), QStringLiteral("x"), true); }},
        CoverCase{"picture",
            [](DrawingSurface& s) {
                s.StretchCopy(Solid(QSize(2, 2), kWhite), QRect(0, 0, 2, 2), QRect(0, 0, 50, 50));
            }},
        CoverCase{"own_red_mark",
            [](DrawingSurface& s) { s.DrawStatusMark(QRect(0, 0, 100, 100), QColor(255, 0, 0)); }},
        CoverCase{"another_tiles_mark",
            [](DrawingSurface& s) { s.DrawStatusMark(QRect(100, 0, 100, 100), QColor(255, 0, 0)); }}),
    [](const ::testing::TestParamInfo<CoverCase>& param) { return std::string(param.param.name); });

// The second green repeats the mark before it and may be skipped; the other changes of colour must
// be drawn, so a memo that only knew that the tile had a mark would fail here.
TEST(DrawingSurfaceTest, RememberedMarkFollowsItsColour)
{
    DrawingSurface surface(QSize(40, 40));
    DrawingSurface::MarkMemo memo;
    for (const QColor& colour :
        {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 255, 0), QColor(255, 0, 0)}) {
        surface.DrawStatusMark(QRect(0, 0, 40, 40), colour, memo);
        EXPECT_EQ(At(surface, 6, 6), colour);
    }
}

// A picture whose neighbouring pixels all differ: drawn at half the resolution, it would show
// as 2 x 2 blocks of one colour.
QImage FineDetail(QSize size)
{
    // Blue switches between 0 and 255 like a chessboard, so pixels side by side or one above the
    // other differ whatever red and green do: (0,0) is 0, 0, 0 and (1,0) is 37, 5, 255.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x + y) % 2 ? 255 : 0));
    return image;
}

// Aligned 2 x 2 blocks of one colour in a crop.
int FlatBlocks(const QImage& image, const QRect& crop)
{
    // Blocks are counted from the crop's top left corner, and an odd last row or column is left
    // out. The corner must have even coordinates for them to line up with the blocks of a picture
    // doubled in size.
    int flat = 0;
    for (int y = crop.top(); y + 1 <= crop.bottom(); y += 2)
        for (int x = crop.left(); x + 1 <= crop.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            flat
                += image.pixel(x + 1, y) == p && image.pixel(x, y + 1) == p && image.pixel(x + 1, y + 1) == p;
        }
    return flat;
}

// The parameter is the number of device pixels per logical pixel.
class RatioTest : public ::testing::TestWithParam<qreal> { };

TEST_P(RatioTest, PictureHasTheScreensFullResolution)
{
    const qreal ratio = GetParam();
    DrawingSurface surface(QSize(80, 40), ratio);
    EXPECT_EQ(surface.Size(), QSize(80, 40)) << "callers stay in logical pixels";
    const QImage copy = surface.Copy();
    // At 1.25 the 80 x 40 surface holds 100 x 50 pixels, at 1.5 it holds 120 x 60 and at 2 it
    // holds 160 x 80.
    ASSERT_EQ(copy.size(), QSize(qRound(80 * ratio), qRound(40 * ratio)));
    EXPECT_EQ(copy.devicePixelRatio(), ratio);

    const QImage picture = FineDetail(copy.size());
    const auto watch = surface.AddWatch();
    surface.StretchCopy(picture, QRectF(picture.rect()), QRect(0, 0, 80, 40), QRect(0, 0, 80, 40), watch);
    QImage shown = surface.Copy();
    shown.setDevicePixelRatio(1);
    EXPECT_EQ(shown, picture) << "a picture of the device size is copied pixel for pixel";
    EXPECT_EQ(FlatBlocks(shown, QRect(10, 10, 32, 32)), 0);
    EXPECT_TRUE(surface.IsUntouched(watch, QRect(0, 0, 80, 40)));
    EXPECT_EQ(surface.TakeChanged(), QRegion(0, 0, 80, 40)) << "changes are told in logical pixels";
}

TEST_P(RatioTest, NeighbouringTilesMeetWithoutGapOrOverlap)
{
    const qreal ratio = GetParam();
    DrawingSurface surface(QSize(81, 41), ratio);
    const QRect left(0, 0, 41, 41), right(41, 0, 40, 41);
    surface.StretchCopy(Solid(QSize(2, 2), kWhite), QRectF(0, 0, 2, 2), left, left);
    surface.StretchCopy(Solid(QSize(2, 2), QColor(200, 0, 0)), QRectF(0, 0, 2, 2), right, right);
    const QImage shown = surface.Copy();
    // The tiles share the logical edge 41, which falls at 51.25 device pixels for 1.25 and at 61.5
    // for 1.5. Both must round it to the same column, or a black line or an overlap would appear
    // between them.
    const int edge = surface.ToDevice(right).left();
    EXPECT_EQ(surface.ToDevice(left).right() + 1, edge);
    for (int x = 0; x < shown.width(); ++x)
        EXPECT_EQ(shown.pixelColor(x, 20), x < edge ? kWhite : QColor(200, 0, 0)) << x;
    EXPECT_EQ(surface.ToDevice(QRect(0, 0, 81, 41)), QRect(QPoint(0, 0), shown.size()));
}

TEST_P(RatioTest, PaintOnAWindowOfTheSameRatioIsAPlainCopy)
{
    const qreal ratio = GetParam();
    DrawingSurface surface(QSize(80, 40), ratio);
    const QImage picture = FineDetail(surface.Copy().size());
    surface.StretchCopy(picture, QRectF(picture.rect()), QRect(0, 0, 80, 40), QRect(0, 0, 80, 40));
    QImage window(surface.Copy().size(), QImage::Format_RGB32);
    window.setDevicePixelRatio(ratio);
    window.fill(Qt::black);
    QPainter painter(&window);
    // The region is logical and the painter scales it by the window's ratio, the same as the
    // surface's. The pattern changes at each pixel, so any resampling on the way would break the
    // equality below.
    surface.PaintTo(painter, QRegion(0, 0, 80, 40));
    painter.end();
    window.setDevicePixelRatio(1);
    EXPECT_EQ(window, picture);
}

TEST_P(RatioTest, MarkAndTextAreDrawnAtDeviceResolution)
{
    const qreal ratio = GetParam();
    DrawingSurface surface(QSize(200, 60), ratio);
    Whiten(surface);
    const QRect tile(0, 0, 200, 60);
    surface.DrawStatusMark(tile, QColor(255, 0, 0));
    const QImage shown = surface.Copy();
    // The circle spans the device pixels of the logical box (3,3)-(10,10).
    const QRect box = surface.ToDevice(QRect(3, 3, 7, 7));
    EXPECT_EQ(shown.pixelColor(box.center()), QColor(255, 0, 0));
    // The box's right edge is its last pixel, so this probe leaves one pixel in between for the
    // rounding of a fractional edge.
    EXPECT_EQ(shown.pixelColor(box.right() + 2, box.center().y()), kWhite);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(255, 0, 0);
    // Pure red alone is counted, which leaves out outline pixels and blended ones. The limit is
    // nine logical pixels' worth: more than 36 at ratio 2.
    EXPECT_GT(red, 9 * ratio * ratio) << "filled at the device's pixels, not at the logical size";

    DrawingSurface text(QSize(200, 60), ratio);
    text.DrawTileText(tile, QStringLiteral("Загрузка..."), false);
    QImage letters = text.Copy();
    letters.setDevicePixelRatio(1);
    // Letters drawn at the logical size and enlarged would be made of ratio x ratio blocks.
    int edges = 0;
    const QRect all(QPoint(0, 0), letters.size());
    for (int y = 0; y + 1 < all.height(); y += 2)
        for (int x = 0; x + 1 < all.width(); x += 2) {
            // At ratio 2 a letter enlarged by repeating pixels would fill whole blocks starting at
            // even positions, and no block would hold two colours.
            const QRgb p = letters.pixel(x, y);
            edges += letters.pixel(x + 1, y) != p || letters.pixel(x, y + 1) != p
                || letters.pixel(x + 1, y + 1) != p;
        }
    EXPECT_GT(edges, 0);
    EXPECT_TRUE(QRect(0, 0, 200, 60).contains(text.TakeChanged().boundingRect()));
}

TEST(DrawingSurfaceTest, ResizeInPlaceIsBlackAtTheNewSizeAndRatio)
{
    DrawingSurface surface(QSize(100, 80));
    const auto watch = surface.AddWatch();
    const QRect area(10, 10, 50, 40);
    surface.StretchCopy(Solid(QSize(4, 4), kWhite), QRect(0, 0, 4, 4), area, watch);
    // Without this the copy's change would still be pending, and the resize could not be seen to
    // call back on its own.
    surface.TakeChanged();
    int calls = 0;
    surface.SetChangedCallback([&calls] { ++calls; });

    surface.Resize(QSize(160, 90), 1.5);
    EXPECT_EQ(surface.Size(), QSize(160, 90));
    EXPECT_EQ(surface.DevicePixelRatio(), 1.5);
    EXPECT_EQ(surface.ToDevice(QRect(10, 10, 20, 20)), QRect(15, 15, 30, 30));
    const QImage shown = surface.Copy();
    EXPECT_EQ(shown.size(), QSize(240, 135));
    // Device pixel (30,30) lies inside the old picture both as it was, 10 to 59 across, and as it
    // would be at the new ratio, 15 to 89, so black here means that it was neither kept nor
    // rescaled.
    EXPECT_EQ(shown.pixelColor(30, 30), kBlack) << "the old picture is gone";
    EXPECT_FALSE(surface.IsUntouched(watch, area)) << "a worker draws its picture again";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(surface.TakeChanged().boundingRect(), QRect(0, 0, 160, 90));

    // Steps after the resize draw at the new ratio, inside the new size.
    surface.DrawStatusMark(QRect(0, 0, 160, 90), QColor(255, 0, 0));
    EXPECT_EQ(surface.Copy().pixelColor(surface.ToDevice(QRect(3, 3, 7, 7)).center()), QColor(255, 0, 0));
    surface.StretchCopy(Solid(QSize(4, 4), kWhite), QRect(0, 0, 4, 4), QRect(100, 50, 60, 40), watch);
    // The last device pixel of the 240 x 135 image. The destination ends at logical (160,90),
    // beyond the old size, so white here shows that clipping follows the new one.
    EXPECT_EQ(surface.Copy().pixelColor(239, 134), kWhite);
    surface.SetChangedCallback(nullptr);
}

// The ratio is written in hundredths, as x125, x150 and x200, because a test name cannot hold a
// decimal point.
INSTANTIATE_TEST_SUITE_P(Ratios, RatioTest, ::testing::Values(1.25, 1.5, 2.0),
    [](const auto& param) { return "x" + std::to_string(static_cast<int>(param.param * 100)); });
// A turned picture lands turned on every road the surface takes: the stretch (enlarging), and
// Qt's filter (a shrink below half, a grey picture). Top-left corner red, top-right green; a
// quarter turn clockwise puts red at the top right and green at the bottom right.
TEST(DrawingSurfaceTest, TurnedPicturesLandTurnedOnEveryRoad)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const QSize camera : {QSize(40, 30), QSize(400, 300)}) {
            QImage picture(camera, format);
            picture.fill(Qt::black);
            // A sixth of the width: 6 pixels for the small picture and 66 for the large one. On
            // the 60 x 80 result the marks are about 12 and 13 pixels wide, so probes 2 pixels in
            // from the edges land well inside them.
            const int mark = camera.width() / 6;
            for (int y = 0; y < mark; ++y)
                for (int x = 0; x < mark; ++x) {
                    picture.setPixel(x, y, qRgb(255, 0, 0));
                    picture.setPixel(camera.width() - 1 - x, y, qRgb(0, 255, 0));
                }
            DrawingSurface surface(QSize(60, 80));
            // The source rectangle is given in the turned picture's coordinates, so the camera's
            // height is its width. The small picture, 30 x 40 once turned, is doubled; the large
            // one, 300 x 400, shrinks to a fifth.
            surface.StretchCopy(picture, QRectF(0, 0, camera.height(), camera.width()), QRect(0, 0, 60, 80),
                QRect(0, 0, 60, 80), DrawingSurface::kNoWatch, PictureTurn{90, false});
            const QImage drawn = surface.Copy();
            EXPECT_EQ(drawn.pixel(57, 2), qRgb(255, 0, 0)) << camera.width() << " " << format;
            EXPECT_EQ(drawn.pixel(57, 77), qRgb(0, 255, 0)) << camera.width() << " " << format;
            EXPECT_EQ(drawn.pixel(2, 2), qRgb(0, 0, 0)) << camera.width() << " " << format;
        }
    }
}

} // namespace
} // namespace tovi
