#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QImage>
#include <QSize>

namespace tovi {

/// image may be DCT-scaled; width/height are those of the original picture.
struct DecodedPicture {
    QImage image;
    int width = 0;
    int height = 0;
};

/// Decodes a JPEG held in memory. cover: the size the result will be stretched to (its
/// absolute values, as a mirrored destination may be negative; a zero side or QSize() means
/// full size); the strongest of the fast DCT reductions (1/8, 1/4, 1/2, 1) whose result still
/// covers it in both directions is used. nullopt for empty/truncated/not-JPEG/too large (over 100 megapixels,
/// or a decode needing over 256 MiB). A picture the decoder reads to its last line is given
/// even when the decoder warns about it; one whose data ends before that is not.
std::optional<DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> data, QSize cover);
/// The data begin as a JPEG whose header gives a picture of a size the decoder accepts (no
/// decode: an error page or an empty body is told from a picture at no cost).
bool LooksLikeJpeg(std::span<const std::uint8_t> data);

/// The scale a picture of size picture decodes at for cover, as num/denom (tests, benchmarks).
struct JpegScale {
    int num = 1;
    int denom = 1;
};
JpegScale ChooseJpegScale(QSize picture, QSize cover);

} // namespace tovi
