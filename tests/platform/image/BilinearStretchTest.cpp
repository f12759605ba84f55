// The SIMD stretch against a plain bilinear sampling worked out in floating point: the same
// mapping of pixel centres, the same repeated edge, whatever the widths, offsets and crops.
#include "platform/image/BilinearStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include <QImage>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// The Mersenne Twister's sequence is fixed by the standard, so one seed gives the same picture on
// each run and platform. The top byte is set to 0xFF because Format_RGB32 expects it there.
QImage Noise(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return image;
}

/// Bilinear sampling of the picture at the centre of destination pixel (x, y).
QRgb Expected(const QImage& picture, const QRectF& source, const QRect& destination, int x, int y)
{
    // Pixels the samples may use: the smallest whole-pixel rectangle around the source, cut to the
    // picture. A source from 12.25 with width 40.5 ends at 52.75, so columns 12 to 52 take part.
    const QRect bounds = source.toAlignedRect() & picture.rect();
    const auto at = [](double start, double scale, int out, int outStart, int low, int high, int& first,
                        double& weight) {
        // Maps the centre of an output pixel into the picture and back to a pixel index. For 17
        // columns stretched to 117 the scale is 0.1453: pixel 0 lands on -0.427 and is held at
        // column 0 with weight 0, while pixel 116 lands on 16.427 and becomes first 15 with weight
        // 1, which is column 16.
        const double position = start + (out + 0.5 - outStart) * scale - 0.5;
        first = static_cast<int>(std::floor(position));
        weight = position - first;
        if (first < low) {
            first = low;
            weight = 0;
        } else if (first >= high) {
            // Steps back one so that first + 1 is still a valid pixel; the sampling below reads
            // that neighbour even when its weight is 0. This needs bounds at least two pixels wide
            // and high.
            first = high - 1;
            weight = 1;
        }
    };
    int x0 = 0, y0 = 0;
    double wx = 0, wy = 0;
    at(source.left(), source.width() / destination.width(), x, destination.left(), bounds.left(),
        bounds.right(), x0, wx);
    at(source.top(), source.height() / destination.height(), y, destination.top(), bounds.top(),
        bounds.bottom(), y0, wy);
    const auto channel = [&](int shift) {
        const auto c
            = [&](int px, int py) { return static_cast<double>((picture.pixel(px, py) >> shift) & 0xFF); };
        const double top = c(x0, y0) * (1 - wx) + c(x0 + 1, y0) * wx;
        const double bottom = c(x0, y0 + 1) * (1 - wx) + c(x0 + 1, y0 + 1) * wx;
        // The weights of the four pixels add up to 1, so the rounded value stays within 0 to 255
        // and can be shifted without spilling into the next channel.
        return static_cast<QRgb>(std::lround(top * (1 - wy) + bottom * wy)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

struct StretchCase {
    const char* name;
    QSize picture;
    QRectF source;
    QRect destination;
    QRect visible;
};

void PrintTo(const StretchCase& c, std::ostream* os)
{
    *os << c.name;
}

// GoogleTest needs names that are unique in the suite, and each case runs once per path, hence the
// suffix.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<StretchCase, StretchPath>>& param)
{
    return std::string(std::get<0>(param.param).name)
        + (std::get<1>(param.param) == StretchPath::Sse2 ? "_sse2" : "_fastest");
}

// The largest difference in any channel between what the stretch wrote and bilinear sampling of
// reference; a pixel outside the written rectangle must keep the target's fill (0xFF123456), and
// one inside must be opaque: either fault counts as the largest difference.
int LargestDifference(const QImage& target, const QImage& reference, const StretchCase& c)
{
    const QRect written = c.destination & c.visible & target.rect();
    int largest = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QRgb drawn = target.pixel(x, y);
            if (!written.contains(x, y)) {
                if (drawn != 0xFF123456u) {
                    ADD_FAILURE() << "drawn outside at " << x << "," << y;
                    return 255;
                }
                continue;
            }
            if (qAlpha(drawn) != 255) {
                ADD_FAILURE() << "not opaque at " << x << "," << y;
                return 255;
            }
            const QRgb expected = Expected(reference, c.source, c.destination, x, y);
            for (const int shift : {16, 8, 0})
                largest = std::max(
                    largest, std::abs(int((drawn >> shift) & 0xFF) - int((expected >> shift) & 0xFF)));
        }
    return largest;
}

class BilinearStretchTest : public ::testing::TestWithParam<std::tuple<StretchCase, StretchPath>> { };

TEST_P(BilinearStretchTest, SamplesLikeBilinearWithinRounding)
{
    const auto& [c, path] = GetParam();
    const QImage picture = Noise(c.picture, 7);
    QImage target(120, 90, QImage::Format_RGB32);
    target.fill(0xFF123456u);
    ASSERT_TRUE(StretchBilinear(picture, c.source, target, c.destination, c.visible, path));
    EXPECT_LE(LargestDifference(target, picture, c), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, BilinearStretchTest,
    ::testing::Combine(
        ::testing::Values(StretchCase{"enlarged", {17, 13}, {0, 0, 17, 13}, {0, 0, 117, 87}, {0, 0, 120, 90}},
            StretchCase{"shrunk_odd_width", {101, 77}, {0, 0, 101, 77}, {3, 2, 61, 43}, {0, 0, 120, 90}},
            StretchCase{"same_width_taller", {64, 20}, {0, 0, 64, 20}, {10, 5, 64, 77}, {0, 0, 120, 90}},
            StretchCase{
                "fractional_crop", {90, 70}, {12.25, 7.5, 40.5, 31.75}, {5, 5, 103, 79}, {0, 0, 120, 90}},
            StretchCase{"clipped_and_off_the_target", {50, 40}, {0, 0, 50, 40}, {-30, -10, 170, 80},
                {20, 10, 67, 53}},
            StretchCase{"half", {80, 60}, {0, 0, 80, 60}, {7, 9, 40, 30}, {0, 0, 120, 90}}),
        ::testing::Values(StretchPath::Fastest, StretchPath::Sse2)),
    CaseName);

TEST(BilinearStretch, KeepsAPlainColourExactly)
{
    QImage picture(33, 21, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 61));
    // Both reductions stay under two: 33 / 19 is 1.74 and 21 / 11 is 1.91, so the stretch accepts
    // them.
    for (const QRect destination : {QRect(0, 0, 97, 70), QRect(1, 1, 19, 11)}) {
        QImage target(100, 72, QImage::Format_RGB32);
        target.fill(Qt::black);
        ASSERT_TRUE(StretchBilinear(picture, QRectF(picture.rect()), target, destination, target.rect()));
        for (int y = destination.top(); y <= destination.bottom(); ++y)
            for (int x = destination.left(); x <= destination.right(); ++x)
                ASSERT_EQ(target.pixel(x, y), qRgb(200, 30, 61)) << x << "," << y;
    }
}

TEST(BilinearStretch, LeavesAShrinkBelowHalfToAnAveragingFilter)
{
    const QImage picture = Noise(QSize(100, 100), 3);
    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(Qt::black);
    // Shares its pixels with target until something writes through target, which then gets its own
    // copy, so this keeps the state from before the calls.
    const QImage before = target;
    // 100 / 49 is just over two, first across and then down, so one axis is enough for a refusal.
    EXPECT_FALSE(
        StretchBilinear(picture, QRectF(picture.rect()), target, QRect(0, 0, 49, 60), target.rect()));
    EXPECT_FALSE(
        StretchBilinear(picture, QRectF(picture.rect()), target, QRect(0, 0, 60, 49), target.rect()));
    EXPECT_FALSE(StretchBilinear(picture, QRectF(0, 0, 1, 100), target, QRect(0, 0, 1, 60), target.rect()))
        << "one column leaves no pair to blend";
    EXPECT_EQ(target, before);
}

/// The picture turned pixel by pixel: a quarter turns clockwise, then a mirror left to right.
QImage Turned(const QImage& picture, PictureTurn turn)
{
    const QSize size = TurnedSize(picture.size(), turn);
    QImage turned(size, QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    for (int v = 0; v < size.height(); ++v)
        for (int u = 0; u < size.width(); ++u) {
            const int m = turn.mirror ? size.width() - 1 - u : u;
            QPoint from(m, v);
            if (turn.degrees == 90)
                from = QPoint(v, h - 1 - m);
            else if (turn.degrees == 180)
                from = QPoint(w - 1 - m, h - 1 - v);
            else if (turn.degrees == 270)
                from = QPoint(w - 1 - v, m);
            turned.setPixel(u, v, picture.pixel(from));
        }
    return turned;
}

const PictureTurn kTurns[]
    = {{0, false}, {90, false}, {180, false}, {270, false}, {0, true}, {90, true}, {180, true}, {270, true}};

// A turned stretch samples the camera's picture as bilinear sampling of the picture turned
// beforehand would, on every path, with crops, clips and both directions of scale, to the same
// rounding as upright.
TEST_P(BilinearStretchTest, TurnedSamplesLikeBilinearOnTheTurnedPicture)
{
    const auto& [c, path] = GetParam();
    for (const PictureTurn turn : kTurns) {
        // The case's picture size is the turned one, so its source fits as it does upright.
        const QImage camera = Noise(TurnedSize(c.picture, turn), 11);
        const QImage turned = Turned(camera, turn);
        ASSERT_EQ(turned.size(), c.picture);
        QImage target(120, 90, QImage::Format_RGB32);
        target.fill(0xFF123456u);
        ASSERT_TRUE(StretchBilinear(camera, c.source, target, c.destination, c.visible, path, turn));
        EXPECT_LE(LargestDifference(target, turned, c), 2)
            << turn.degrees << (turn.mirror ? " mirrored" : "");
    }
}

// A picture whose top-left corner is marked red and top-right green: after each turn the marks
// are where a user holding the camera that way round would see them.
TEST(BilinearStretch, MarkedCornersLandWhereTheTurnPutsThem)
{
    QImage camera(40, 30, QImage::Format_RGB32);
    camera.fill(qRgb(0, 0, 0));
    const QRgb red = qRgb(255, 0, 0);
    const QRgb green = qRgb(0, 255, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            camera.setPixel(x, y, red);
            camera.setPixel(39 - x, y, green);
        }
    struct Case {
        PictureTurn turn;
        QPoint red, green; // a pixel inside each mark on the drawn picture (of twice the size)
    };
    // Drawn picture: 80x60 upright, 60x80 turned a quarter.
    const Case cases[] = {
        {{0, false}, {2, 2}, {77, 2}},
        {{90, false}, {57, 2}, {57, 77}},
        {{180, false}, {77, 57}, {2, 57}},
        {{270, false}, {2, 77}, {2, 2}},
        {{0, true}, {77, 2}, {2, 2}},
        {{90, true}, {2, 2}, {2, 77}},
        {{180, true}, {2, 57}, {77, 57}},
        {{270, true}, {57, 77}, {57, 2}},
    };
    for (const StretchPath path : {StretchPath::Fastest, StretchPath::Sse2}) {
        for (const Case& c : cases) {
            const QSize size = TurnedSize(camera.size(), c.turn) * 2;
            QImage target(size, QImage::Format_RGB32);
            target.fill(Qt::blue);
            ASSERT_TRUE(
                StretchBilinear(camera, QRectF(QPointF(0, 0), QSizeF(TurnedSize(camera.size(), c.turn))),
                    target, target.rect(), target.rect(), path, c.turn));
            EXPECT_EQ(target.pixel(c.red), red) << c.turn.degrees << " " << c.turn.mirror;
            EXPECT_EQ(target.pixel(c.green), green) << c.turn.degrees << " " << c.turn.mirror;
            // The rest of the picture is the black the camera sent, every pixel drawn.
            const QPoint centre(size.width() / 2, size.height() / 2);
            EXPECT_EQ(target.pixel(centre), qRgb(0, 0, 0));
            int marked = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    ASSERT_NE(target.pixel(x, y), qRgb(0, 0, 255)) << "left undrawn at " << x << "," << y;
                    marked += target.pixel(x, y) == red ? 1 : 0;
                }
            EXPECT_GE(marked, 10 * 10);
        }
    }
}

} // namespace
} // namespace tovi
