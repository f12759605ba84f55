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

class BilinearStretchTest : public ::testing::TestWithParam<std::tuple<StretchCase, StretchPath>> { };

TEST_P(BilinearStretchTest, SamplesLikeBilinearWithinRounding)
{
    const auto& [c, path] = GetParam();
    const QImage picture = Noise(c.picture, 7);
    QImage target(120, 90, QImage::Format_RGB32);
    target.fill(0xFF123456u);
    ASSERT_TRUE(StretchBilinear(picture, c.source, target, c.destination, c.visible, path));
    // The only pixels that may change. For the clipped case the destination runs from -30 to 139
    // across and the visible part from 20 to 86, so columns 20 to 86 are left.
    const QRect written = c.destination & c.visible & target.rect();
    int largest = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QRgb drawn = target.pixel(x, y);
            if (!written.contains(x, y)) {
                ASSERT_EQ(drawn, 0xFF123456u) << "drawn outside at " << x << "," << y;
                continue;
            }
            // Takes the whole destination, not the clipped part, so a stretch that restarted its
            // sampling at the clip edge would be caught.
            const QRgb expected = Expected(picture, c.source, c.destination, x, y);
            ASSERT_EQ(qAlpha(drawn), 255);
            for (const int shift : {16, 8, 0})
                largest = std::max(
                    largest, std::abs(int((drawn >> shift) & 0xFF) - int((expected >> shift) & 0xFF)));
        }
    EXPECT_LE(largest, 2);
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

} // namespace
} // namespace tovi
