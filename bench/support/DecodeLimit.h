#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QImage>
#include <QSize>

#include "platform/image/JpegDecoder.h"

namespace tovi::bench {

/// A TurboJPEG decode at a scale chosen by the caller, into an image it keeps between calls;
/// the fastest flags the library has (fast IDCT and chroma upsampling).
class ScaledDecoder final {
public:
    ScaledDecoder();
    ~ScaledDecoder();
    ScaledDecoder(const ScaledDecoder&) = delete;
    ScaledDecoder& operator=(const ScaledDecoder&) = delete;

    /// The picture's own size, or an empty size when the header cannot be read.
    QSize PictureSize(std::span<const std::uint8_t> jpeg);
    /// fastUpsample false: the decoder's smooth chroma upsampling (an enlarged picture's).
    bool Decode(std::span<const std::uint8_t> jpeg, JpegScale scale, bool fastUpsample = true);
    const QImage& Image() const { return m_image; }

private:
    void* m_handle = nullptr;
    QImage m_image;
};

/// The decode limit of a frame: the fastest of every DCT scale up to 1 whose result still
/// covers `cover`, in CPU time of one thread per decode, over the given pictures.
struct DecodeLimit {
    JpegScale scale;
    double ms = 0;
};
DecodeLimit FastestCoveringDecode(
    const std::vector<std::vector<std::uint8_t>>& pictures, QSize cover, int rounds = 3);

/// The least work a picture shown needs, each part timed alone on the same pictures: the
/// decode at the covering scale, one bilinear stretch of that to the destination (none when
/// the decode already has its size) and one copy of the destination's pixels (as into the
/// X server's memory). CPU ms of one thread per picture.
struct ShownLimit {
    DecodeLimit decode;
    double stretchMs = 0;
    double copyMs = 0;
    double Ms() const { return decode.ms + stretchMs + copyMs; }
};
ShownLimit LimitPerShown(
    const std::vector<std::vector<std::uint8_t>>& pictures, const QRect& tile, int rounds = 3);

/// CPU ms of one full-size decode of the pictures with the fast and with the smooth chroma
/// upsampling, the fastest of rounds each.
std::pair<double, double> UpsamplingCost(
    const std::vector<std::vector<std::uint8_t>>& pictures, int rounds = 5);

/// The cover a picture needs in a tile (whole picture, no zoom), as the worker works it out.
QSize TileCover(const QRect& tile, QSize picture);

} // namespace tovi::bench
