/*
 * Checks which reduced size DecodeJpeg picks for the area it has to cover, and which damaged
 * inputs it turns down. Pictures are made in memory by the sample helpers. Where the answer
 * depends on the library, the same bytes also go straight through TurboJPEG, as a reference image
 * or as a strict verdict. The corpus tests assert that verdict first, so a sample that has lost
 * its defect fails there and cannot pass for the wrong reason. The last test reads seed files from
 * disk, found relative to this source file.
 */
#include "platform/image/JpegDecoder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "tests/support/JpegSamples.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using test::Bytes;

// One row of the scaling table. The extents of cover may be negative, for a mirrored target, or
// empty. Only the image takes the size in decoded; the width and height reported beside it stay
// those of the full picture.
struct ScaleCase {
    QSize picture;
    QSize cover;
    QSize decoded;
};

class JpegScaleTest : public ::testing::TestWithParam<ScaleCase> { };

TEST_P(JpegScaleTest, DecodesAtTheStrongestReductionThatStillCovers)
{
    const auto& c = GetParam();
    const Bytes jpeg = test::EncodeTestJpeg(c.picture.width(), c.picture.height());
    const auto picture = DecodeJpeg(jpeg, c.cover);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, c.picture.width());
    EXPECT_EQ(picture->height, c.picture.height());
    EXPECT_EQ(picture->image.size(), c.decoded);
    EXPECT_EQ(picture->image.format(), QImage::Format_RGB32);
}

// To trace a row: 1920x1080 for 597x328 gives 960x540 at 1/2, which covers, and 480x270 at 1/4,
// which falls short both ways, so 1/2 wins. Both sides must cover: 640x480 at 1/8 is exactly
// 80x60, enough for 80x60 but one pixel short for 81x60, which therefore gets 160x120. For
// 641x479, 1/8 gives 80.125 by 59.875, hence 81x60.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegScaleTest,
    ::testing::Values(ScaleCase{{1920, 1080}, {240, 268}, {480, 270}}, // 1/8 would be 135 high
        ScaleCase{{1920, 1080}, {-240, -268}, {480, 270}},             // a mirrored destination
        ScaleCase{{1920, 1080}, {1920, 1080}, {1920, 1080}},
        ScaleCase{{1920, 1080}, {1700, 100}, {1920, 1080}}, // 7/8 is 1680 wide
        // 7/8 would cover, but only 1/2, 1/4 and 1/8 are faster than full size.
        ScaleCase{{1920, 1080}, {1680, 100}, {1920, 1080}}, ScaleCase{{1920, 1080}, {961, 100}, {1920, 1080}},
        ScaleCase{{1920, 1080}, {960, 100}, {960, 540}},
        ScaleCase{{1920, 1080}, {597, 328}, {960, 540}},     // 3/8 would be 720x405
        ScaleCase{{2592, 1944}, {1368, 1022}, {2592, 1944}}, // 5/8 would be 1620x1215
        ScaleCase{{2592, 1944}, {416, 328}, {648, 486}},
        ScaleCase{{1920, 1080}, {4000, 3000}, {1920, 1080}}, // never enlarged
        ScaleCase{{1920, 1080}, {0, 0}, {1920, 1080}},       // nothing to cover: full size
        ScaleCase{{1920, 1080}, {0, 268}, {1920, 1080}}, ScaleCase{{1920, 1080}, QSize(), {1920, 1080}},
        ScaleCase{{640, 480}, {80, 60}, {80, 60}}, ScaleCase{{640, 480}, {81, 60}, {160, 120}},
        ScaleCase{{641, 479}, {1, 1}, {81, 60}}, // scaled sizes round up
        ScaleCase{{16, 16}, {240, 268}, {16, 16}}));

// The three channels differ widely, so swapped red and blue would be off by 110, far outside the
// tolerance of 6 left for lossy coding.
TEST(JpegDecoderTest, KeepsTheColours)
{
    QImage source(64, 48, QImage::Format_RGB32);
    source.fill(QColor(200, 40, 90));
    const Bytes jpeg
        = test::EncodeRgb32Jpeg(source.constBits(), 64, 48, static_cast<int>(source.bytesPerLine()), 95);
    const auto picture = DecodeJpeg(jpeg, QSize());
    ASSERT_TRUE(picture.has_value());
    const QColor pixel = picture->image.pixelColor(32, 24);
    EXPECT_NEAR(pixel.red(), 200, 6);
    EXPECT_NEAR(pixel.green(), 40, 6);
    EXPECT_NEAR(pixel.blue(), 90, 6);
    EXPECT_EQ(pixel.alpha(), 255);
}

/// The picture as TurboJPEG decodes it at full size with the given flags.
QImage ReferenceDecode(const Bytes& jpeg, QSize size, int flags)
{
    // The row length comes from the image and not from the width, since QImage decides how its
    // rows are laid out. TJPF_BGRX matches the memory order of Format_RGB32 on a little-endian
    // machine.
    QImage image(size, QImage::Format_RGB32);
    tjhandle handle = tjInitDecompress();
    const int result = tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
        image.bits(), size.width(), static_cast<int>(image.bytesPerLine()), size.height(), TJPF_BGRX, flags);
    tjDestroy(handle);
    // A failed decode gives a null image. If both reference decodes failed, the two would compare
    // equal and stop the test at its ASSERT_NE.
    return result == 0 ? image : QImage();
}

TEST(JpegDecoderTest, AnEnlargedPictureGetsTheSmoothChromaUpsampling)
{
    // Sharp colour edges, where the two upsamplings of 4:2:0 chroma differ.
    QImage source(64, 48, QImage::Format_RGB32);
    // Squares of three pixels put edges inside the 2x2 blocks that share one chroma sample: the
    // edge between x = 2 and x = 3 splits the block of pixels 2 and 3.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixelColor(x, y, (x / 3 + y / 3) % 2 ? QColor(220, 30, 40) : QColor(20, 60, 230));
    const Bytes jpeg
        = test::EncodeRgb32Jpeg(source.constBits(), 64, 48, static_cast<int>(source.bytesPerLine()), 90);
    // Both references use the fast DCT, so the upsampling is the only thing that can make them
    // differ. The comparisons below are exact and need the decoder to use that DCT too.
    const QImage fast = ReferenceDecode(jpeg, QSize(64, 48), TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE);
    const QImage smooth = ReferenceDecode(jpeg, QSize(64, 48), TJFLAG_FASTDCT);
    ASSERT_NE(fast, smooth) << "the sample tells the upsamplings apart";
    // One side larger than the picture is enough to count as enlarged: 64x97 exceeds 64x48 in
    // height alone. A negative width counts by its magnitude.
    for (const QSize cover : {QSize(128, 96), QSize(-128, 96), QSize(64, 97)}) {
        const auto enlarged = DecodeJpeg(jpeg, cover);
        ASSERT_TRUE(enlarged.has_value());
        EXPECT_EQ(enlarged->image, smooth) << cover.width() << "x" << cover.height();
    }
    for (const QSize cover : {QSize(), QSize(64, 48)}) {
        const auto shown = DecodeJpeg(jpeg, cover);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->image, fast) << "a picture not enlarged keeps the fast upsampling";
    }
}

// An input that must give no picture. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores.
struct BadCase {
    const char* name;
    Bytes bytes;
};

class JpegRefusalTest : public ::testing::TestWithParam<BadCase> { };

TEST_P(JpegRefusalTest, GivesNoPicture)
{
    // Asked for with and without an area to cover, because damage must be noticed at a reduced
    // size as well as at full size.
    EXPECT_FALSE(DecodeJpeg(GetParam().bytes, QSize(240, 268)).has_value());
    EXPECT_FALSE(DecodeJpeg(GetParam().bytes, QSize()).has_value());
}

// Encoded once during static initialisation; the cut samples below are all taken from these bytes.
const Bytes kGood = test::EncodeTestJpeg(320, 240);

// The cuts run from the two-byte start marker alone to a file short of just its last two bytes,
// where a JPEG keeps its end marker. The last row claims 10,001 x 10,000 = 100,010,000 pixels,
// just past the hundred million in its name.
INSTANTIATE_TEST_SUITE_P(Inputs, JpegRefusalTest,
    ::testing::Values(BadCase{"Empty", {}}, BadCase{"Text", Bytes{'<', 'h', 't', 'm', 'l', '>', 'x', 'y'}},
        BadCase{"StartOnly", test::TruncatedJpeg(kGood, 2)},
        BadCase{"HeaderOnly", test::HeaderOnlyJpeg(kGood)},
        BadCase{"Half", test::TruncatedJpeg(kGood, kGood.size() / 2)},
        BadCase{"LastBytesMissing", test::TruncatedJpeg(kGood, kGood.size() - 2)},
        BadCase{"Huge", test::OversizedHeaderJpeg()},
        BadCase{"Over100Megapixels", test::OversizedHeaderJpeg(10'001, 10'000)}),
    [](const ::testing::TestParamInfo<BadCase>& bad) { return std::string(bad.param.name); });

// How the library itself takes a sample when told to stop at its first warning.
enum class Strict { Clean, Warns, Fails };

// With TJFLAG_STOPONWARNING the call fails at the first warning as well as at a real error, so the
// error code is needed to tell the two apart. The tests use this to prove what kind of sample they
// hold.
Strict StrictDecode(const Bytes& jpeg, int width, int height)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), &tjDestroy);
    // Three bytes per pixel for TJPF_RGB, without row padding, which is what the pitch of 0 below
    // means. The cast comes first so that the product is computed in size_t and not in int.
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * 3);
    if (tjDecompress2(handle.get(), jpeg.data(), static_cast<unsigned long>(jpeg.size()), out.data(), width,
            0, height, TJPF_RGB, TJFLAG_STOPONWARNING)
        == 0)
        return Strict::Clean;
    return tjGetErrorCode(handle.get()) == TJERR_WARNING ? Strict::Warns : Strict::Fails;
}

} // namespace
} // namespace tovi

namespace tovi::test {
// Has to stand in the namespace of JpegSample, where gtest finds it by argument-dependent lookup;
// otherwise gtest prints the object's raw bytes.
void PrintTo(const JpegSample& sample, std::ostream* out)
{
    *out << sample.name;
}
} // namespace tovi::test

namespace tovi {
namespace {

std::string SampleName(const ::testing::TestParamInfo<test::JpegSample>& sample)
{
    return sample.param.name;
}

class QuirkyJpegTest : public ::testing::TestWithParam<test::JpegSample> { };

TEST_P(QuirkyJpegTest, IsShownInFull)
{
    const test::JpegSample& sample = GetParam();
    // Without a warning from the library the sample would prove nothing about tolerance, so the
    // test stops here.
    ASSERT_EQ(StrictDecode(sample.bytes, sample.width, sample.height), Strict::Warns)
        << "the sample has its quirk";
    for (const QSize cover : {QSize(), QSize(sample.width / 4, sample.height / 4)}) {
        const auto picture = DecodeJpeg(sample.bytes, cover);
        ASSERT_TRUE(picture.has_value()) << cover.width();
        EXPECT_EQ(picture->width, sample.width);
        EXPECT_EQ(picture->height, sample.height);
        EXPECT_FALSE(picture->image.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, QuirkyJpegTest, ::testing::ValuesIn(test::QuirkyCompleteJpegs()), SampleName);

// The counterpart of QuirkyJpegTest: the library only warns about both groups, so a warning alone
// cannot settle the matter. The decoder has to show the complete pictures and refuse these.
class CutShortJpegTest : public ::testing::TestWithParam<test::JpegSample> { };

TEST_P(CutShortJpegTest, GivesNoPicture)
{
    const test::JpegSample& sample = GetParam();
    // The library reads its header and warns, filling the rest in; it does not refuse it outright.
    ASSERT_EQ(StrictDecode(sample.bytes, sample.width, sample.height), Strict::Warns);
    EXPECT_FALSE(DecodeJpeg(sample.bytes, QSize()).has_value());
    EXPECT_FALSE(DecodeJpeg(sample.bytes, QSize(sample.width / 4, sample.height / 4)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CutShortJpegTest, ::testing::ValuesIn(test::CutShortJpegs()), SampleName);

TEST(JpegDecoderTest, RestartMarkedPictureIsSoundBeforeItsGlitch)
{
    const Bytes jpeg = test::RestartMarkedJpeg(64, 6);
    EXPECT_EQ(StrictDecode(jpeg, 64, 96), Strict::Clean);
    const auto picture = DecodeJpeg(jpeg, QSize());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.size(), QSize(64, 96));
    // Each strip was coded on its own from its own picture: the seams are where they belong.
    const auto strip = DecodeJpeg(test::EncodeTestJpeg(64, 16, 6), QSize());
    ASSERT_TRUE(strip.has_value());
    // The picture is 96 rows high in strips of 16, so row 88 = 5 * 16 + 8 is row 8 of the sixth
    // strip, compared with the same spot in a picture encoded alone. A strip out of place would
    // show a different colour.
    const QColor whole = picture->image.pixelColor(40, 88);
    const QColor own = strip->image.pixelColor(40, 8);
    EXPECT_NEAR(whole.red(), own.red(), 12);
    EXPECT_NEAR(whole.green(), own.green(), 12);
    EXPECT_NEAR(whole.blue(), own.blue(), 12);
}

// The decode fuzz target's seeds are whole files, read as they are: the cut-short ones among them
// are refused, the sound and quirky ones drawn.
TEST(JpegDecoderTest, TheFuzzSeedsAreWholeFilesTheDecoderJudgesAsTheirNamesSay)
{
    // __FILE__ is the path given at compile time, so the sources must still be reachable under it
    // when the test runs.
    const std::filesystem::path seeds
        = std::filesystem::path(__FILE__).parent_path() / "../../fuzz/JpegDecode";
    ASSERT_TRUE(std::filesystem::is_directory(seeds)) << seeds;
    const std::vector<std::pair<std::string, bool>> expected{{"baseline-420", true}, {"gray-1x1", true},
        {"progressive-444", true}, {"wide-422-small-tile", true}, {"stray-bytes-before-a-marker", true},
        {"cut-inside-the-scan-and-closed", false}, {"end-marker-in-the-middle-of-the-scan", false},
        {"stray-bytes-cut-and-closed", false}, {"progressive-cut-inside-a-scan-and-closed", false},
        {"truncated", false}, {"header-only", false}, {"empty-body", false}, {"not-a-picture", false},
        {"oversized-header", false}};
    // Only the names listed here are looked at, so a new seed needs its own entry with the
    // expected verdict.
    for (const auto& [name, drawn] : expected) {
        ASSERT_TRUE(std::filesystem::exists(seeds / name)) << name;
        EXPECT_EQ(DecodeJpeg(test::ReadBytes(seeds / name), QSize()).has_value(), drawn) << name;
    }
}

} // namespace
} // namespace tovi
