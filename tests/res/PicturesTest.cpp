// Every picture of the program is drawn at 1x and 2x; unknown numbers give nothing.

#include "res/Pictures.h"

#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// One pixel that is not fully transparent is enough; a blank picture, and one of size zero, gives
// false.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// A single pixel below full alpha, such as a smoothed edge, already gives false.
bool FullyOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// Brings pictures into one pixel format, so that comparing two of them compares what was drawn and
// not how it is stored. With the ratio set back to 1 the image counts in real pixels: a 16 by 16
// picture at 2x becomes a plain 32 by 32 one.
QImage Plain(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

struct IconCase {
    std::string name;
    // A plain function pointer, so that program icons and toolbar icons can go through the same
    // test.
    QIcon (*make)(int);
    int id;
};

void PrintTo(const IconCase& icon, std::ostream* out)
{
    *out << icon.name;
}

// Runs while the tests are registered and not inside one, so it collects functions and numbers and
// leaves the drawing to the test body. A button added to one of these bars is covered without a
// change here.
std::vector<IconCase> AllIcons()
{
    std::vector<IconCase> cases;
    for (const int id : {kIconProgram, kIconCamera, kIconCameras})
        cases.push_back({"Icon" + std::to_string(id), ToviIcon, id});
    for (const int bar : {kToolbarTree, kToolbarViewer, kToolbarZoom})
        for (const int command : ToolbarButtons(bar))
            cases.push_back(
                {"Bar" + std::to_string(bar) + "Button" + std::to_string(command), ToolbarIcon, command});
    return cases;
}

class IconPictureTest : public ::testing::TestWithParam<IconCase> { };

TEST_P(IconPictureTest, DrawnSharplyAtOneAndTwoTimes)
{
    const QIcon icon = GetParam().make(GetParam().id);
    // Fatal, since the sizes and pixels checked below mean nothing for an icon that was not found.
    ASSERT_FALSE(icon.isNull());
    const QPixmap normal = icon.pixmap(QSize(16, 16), 1.0);
    const QPixmap doubled = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(normal.size(), QSize(16, 16));
    // The size asked for is logical: 16 at a ratio of 2 has to give 32 real pixels.
    EXPECT_EQ(doubled.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(doubled.devicePixelRatio(), 2.0);
    EXPECT_TRUE(HasInk(Plain(normal)));
    EXPECT_TRUE(HasInk(Plain(doubled)));
    // Drawn again for the finer grid, not blown up from the small one.
    EXPECT_NE(Plain(doubled), Plain(normal).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

INSTANTIATE_TEST_SUITE_P(Pictures, IconPictureTest, ::testing::ValuesIn(AllIcons()),
    [](const ::testing::TestParamInfo<IconCase>& param) { return param.param.name; });

TEST(ProgramIconTest, SharpAtTheSizesWindowManagersShow)
{
    const QIcon icon = ToviIcon(kIconProgram);
    const QImage small = Plain(icon.pixmap(QSize(16, 16), 1.0));
    for (const int side : {32, 48, 64}) {
        const QImage large = Plain(icon.pixmap(QSize(side, side), 1.0));
        EXPECT_EQ(large.size(), QSize(side, side));
        // The fast transformation only repeats pixels, at 48 a block of 3 by 3 for each of the
        // small picture. An icon without a drawing of its own for that size would look like this,
        // so equality is the failure.
        EXPECT_NE(large, small.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)) << side;
    }
}

TEST(ToolbarPictureTest, EveryButtonHasItsOwnPictureButOpenAndContinueShareTheTriangle)
{
    // Keyed by command, so a command standing on several bars is drawn and compared once.
    std::map<int, QImage> pictures;
    for (const int bar : {kToolbarTree, kToolbarViewer, kToolbarZoom})
        for (const int command : ToolbarButtons(bar))
            pictures[command] = Plain(ToolbarIcon(command).pixmap(QSize(16, 16), 2.0));
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b) {
            // The map runs in ascending order and b is always behind a, so each pair comes up
            // once, smaller number first. This line therefore relies on kCmdContinue being smaller
            // than kCmdView. For that pair the pictures must be equal, for the others they must
            // differ.
            const bool shared = a->first == kCmdContinue && b->first == kCmdView;
            EXPECT_EQ(a->second == b->second, shared) << a->first << " and " << b->first;
        }
}

TEST(ToolbarPictureTest, ButtonsStandInBarOrder)
{
    const auto list = [](int bar) {
        // Copied into a vector, so that the whole order can be compared at once and printed on a
        // failure.
        const auto buttons = ToolbarButtons(bar);
        return std::vector<int>(buttons.begin(), buttons.end());
    };
    EXPECT_EQ(list(kToolbarTree), (std::vector<int>{kCmdView, kCmdSettings, kCmdAbout, kCmdHelp}));
    EXPECT_EQ(list(kToolbarViewer),
        (std::vector<int>{kCmdContinue, kCmdPause, kCmdSingleView, kCmdLayout21, kCmdSnapshot, kCmdSaveEvery,
            kCmdCameraList, kCmdZoomBar}));
    EXPECT_EQ(list(kToolbarZoom),
        (std::vector<int>{kCmdZoomIn, kCmdZoomOut, kCmdPanLeft, kCmdPanUp, kCmdPanRight, kCmdPanDown}));
    // A number that belongs to no toolbar, even if it is a valid number of another kind, gives an
    // empty list.
    EXPECT_TRUE(ToolbarButtons(0).empty());
    EXPECT_TRUE(ToolbarButtons(kDlgViewer).empty());
}

struct BitmapCase {
    int id;
    // Logical side, which stays the same at every ratio; the real pixels are worked out in the
    // test.
    int side;
    qreal dpr;
};

void PrintTo(const BitmapCase& bitmap, std::ostream* out)
{
    *out << bitmap.id << " at " << bitmap.dpr << "x";
}

class BitmapPictureTest : public ::testing::TestWithParam<BitmapCase> { };

TEST_P(BitmapPictureTest, LogicalSizeAtTheAskedRatio)
{
    const auto [id, side, dpr] = GetParam();
    const QPixmap pixmap = Bitmap(id, dpr);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), dpr);
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(side, side));
    // The splash at 1.5 checks a ratio that is not whole: 120 * 1.5 gives 180 real pixels, while
    // its logical side remains 120.
    EXPECT_EQ(pixmap.size(), QSize(qRound(side * dpr), qRound(side * dpr)));
    EXPECT_TRUE(HasInk(Plain(pixmap)));
}

INSTANTIATE_TEST_SUITE_P(Pictures, BitmapPictureTest,
    ::testing::Values(BitmapCase{kBitmapMakerLogo, 64, 1}, BitmapCase{kBitmapMakerLogo, 64, 2},
        BitmapCase{kBitmapSplash, 120, 1}, BitmapCase{kBitmapSplash, 120, 2},
        BitmapCase{kBitmapSplash, 120, 1.5}, BitmapCase{kBitmapProductLogo, 64, 1},
        BitmapCase{kBitmapProductLogo, 64, 2}));

// The splash window has no background of its own, so its picture must cover every pixel.
TEST(SplashPictureTest, CoversTheWholeWindow)
{
    EXPECT_TRUE(FullyOpaque(Plain(Bitmap(kBitmapSplash))));
    EXPECT_TRUE(FullyOpaque(Plain(Bitmap(kBitmapSplash, 2))));
}

TEST(UnknownPictureTest, GivesNothing)
{
    // Besides numbers out of range, the lists hold numbers that are valid for another function:
    // kBitmapSplash is a bitmap and no icon, kIconProgram an icon and no bitmap. Each function
    // must know its own kind only.
    for (const int id : {0, -1, 127, 129, kToolbarViewer, kBitmapSplash, kCmdSettings})
        EXPECT_TRUE(ToviIcon(id).isNull()) << id;
    for (const int command : {0, -1, kCmdExit, kToolbarTree, 32772, kCmdEdit, str::SaveSequence, 32888})
        EXPECT_TRUE(ToolbarIcon(command).isNull()) << command;
    for (const int id : {0, kIconProgram, kToolbarTree, kToolbarViewer, 165, 176})
        EXPECT_TRUE(Bitmap(id).isNull()) << id;
    // A ratio has to be positive and below some limit, which 9 exceeds. NaN needs its own case
    // because every ordered comparison with it is false, so a test for "too small or too large"
    // alone would let it through.
    for (const qreal dpr : {0.0, -1.0, 9.0, qQNaN()})
        EXPECT_TRUE(Bitmap(kBitmapSplash, dpr).isNull()) << dpr;
}

// The colour a picture gives at a glance on a white tree: its mean colour composed over white.
std::array<double, 3> MeanColourOnWhite(const QImage& image)
{
    // In this format the channels are already multiplied by alpha, so laying a pixel over white
    // means adding 255 - alpha to each of them. Half-transparent red, with alpha 128 and red 128,
    // gives 128 + 127 = 255 for red and 0 + 127 = 127 for green and blue.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::array<double, 3> sum{};
    for (int y = 0; y < premultiplied.height(); ++y) {
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb pixel = premultiplied.pixel(x, y);
            const int white = 255 - qAlpha(pixel);
            sum[0] += qRed(pixel) + white;
            sum[1] += qGreen(pixel) + white;
            sum[2] += qBlue(pixel) + white;
        }
    }
    // Transparent pixels count as white in the mean, so a small drawing on an empty ground gives a
    // pale colour. The image must not be empty, or this divides by zero.
    const double count = double(premultiplied.width()) * premultiplied.height();
    return {sum[0] / count, sum[1] / count, sum[2] / count};
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    // Straight-line distance in RGB. Black and white are about 442 apart (255 times the root of
    // 3), so the 40 that the icons need is roughly a tenth of the range.
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

TEST(Pictures, CameraAndGroupIconsAreFarApartAtEverySize)
{
    // Two icons of one colour differ only in their details, which 16 pixels hardly show; icons
    // told apart at a glance differ in their overall colour by a good part of the range.
    constexpr double kDistinct = 40;
    for (const qreal dpr : {1.0, 2.0}) {
        const int side = static_cast<int>(16 * dpr);
        const QImage camera = Plain(ToviIcon(kIconCamera).pixmap(QSize(16, 16), dpr));
        const QImage group = Plain(ToviIcon(kIconCameras).pixmap(QSize(16, 16), dpr));
        // Makes sure that the picture really has the pixels of this ratio before its colour is
        // judged.
        ASSERT_EQ(camera.size(), QSize(side, side));
        ASSERT_EQ(group.size(), QSize(side, side));
        EXPECT_GT(Distance(MeanColourOnWhite(camera), MeanColourOnWhite(group)), kDistinct)
            << "at " << dpr << "x";
    }
}

TEST(Pictures, IconPixmapDrawsAtTheAskedSideAndRefusesOthers)
{
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QPixmap pixmap = IconPixmap(kIconProgram, side);
        ASSERT_FALSE(pixmap.isNull()) << side;
        // The side is in real pixels here, with no ratio involved, unlike the logical sizes that
        // QIcon takes.
        EXPECT_EQ(pixmap.size(), QSize(side, side));
        EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
        EXPECT_TRUE(HasInk(Plain(pixmap))) << side;
    }
    // The 16-pixel drawing is the icon's own 1x picture.
    EXPECT_EQ(Plain(IconPixmap(kIconCamera, 16)), Plain(ToviIcon(kIconCamera).pixmap(QSize(16, 16), 1.0)));
    // 0 and -16 are no sizes, and 513 lies just above 512, the largest side accepted above. The
    // last two have a good size but a number that is not an icon's.
    for (const auto& [id, side] : std::vector<std::pair<int, int>>{
             {kIconProgram, 0}, {kIconProgram, -16}, {kIconProgram, 513}, {999, 32}, {kBitmapSplash, 32}})
        EXPECT_TRUE(IconPixmap(id, side).isNull()) << id << " " << side;
}

} // namespace
} // namespace tovi
