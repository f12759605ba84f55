#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi::test {

using Bytes = std::vector<std::uint8_t>;

/// A detailed picture (plasma plus noise, not flat, so it does not compress to nothing) of the
/// given size as a baseline JPEG; seed varies it. noise is the amplitude of the per-pixel noise:
/// 24 is far grainier than a camera's picture, 3 is about a camera's sensor noise.
Bytes EncodeTestJpeg(int width, int height, unsigned seed = 1, int quality = 85, int noise = 24);
/// Pixels in the memory order of QImage::Format_RGB32 on this machine, as a JPEG.
Bytes EncodeRgb32Jpeg(const std::uint8_t* pixels, int width, int height, int bytesPerLine, int quality = 85);
/// A picture of one colour (0xRRGGBB), as a wall's tests tell their cameras apart by.
Bytes FlatJpeg(std::uint32_t rgb, int width, int height);
/// The first keep bytes of jpeg.
Bytes TruncatedJpeg(const Bytes& jpeg, std::size_t keep);
/// The markers of jpeg up to and including the scan header: a valid header, no picture data.
Bytes HeaderOnlyJpeg(const Bytes& jpeg);
/// A small JPEG whose frame header claims width x height (default 65500 x 65500).
Bytes OversizedHeaderJpeg(int width = 65500, int height = 65500);

/// A baseline 4:2:0 JPEG of width x (16 x strips) with a restart marker after every row of
/// blocks (width a multiple of 16), put together from strips encoded one by one.
Bytes RestartMarkedJpeg(int width, int strips);
/// A RestartMarkedJpeg cut just before its restart marker RSTn (n 0..7, the first of them) and
/// closed with an end-of-image marker, as a camera that drops the rest of a picture sends it.
Bytes CutAtRestartMarkerAndClosed(const Bytes& restartMarked, int n);
/// jpeg as a progressive JPEG of the same picture (first a low-detail pass, then refinements).
Bytes EncodeProgressiveTestJpeg(int width, int height);

struct JpegSample {
    std::string name;
    Bytes bytes;
    int width = 0;
    int height = 0;
};
/// Complete pictures that the decoder reads to their last line but warns about, the way some
/// cameras send them: each is an encoded picture with a few bytes edited.
std::vector<JpegSample> QuirkyCompleteJpegs();
/// Pictures whose data ends before their last line, some of them also quirky.
std::vector<JpegSample> CutShortJpegs();

} // namespace tovi::test
