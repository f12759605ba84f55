// The picture path of a frame: decode within the size bounds, fit into the tile with zoom and pan,
// decode again at the scale the fit needs, and stretch a source that never leaves the picture
// into the tile.
// Input: the file as it is; the tile's width and height (0..511), zoom, pan x and pan y (16-bit
// each) come from a hash of it, so a seed file reaches the decoder whole and a change anywhere
// gives other parameters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include "capture/FrameFit.h"
#include "platform/image/DrawingSurface.h"
#include "platform/image/JpegDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace tovi;

namespace {

constexpr long long kMaxPixels = 100'000'000;

// FNV-1a over the input, then splitmix64 steps for well-spread parameter bits.
class InputHash final {
public:
    InputHash(const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            m_state = (m_state ^ data[i]) * 0x100000001b3ULL;
    }
    int TakeInt16()
    {
        m_state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<std::int16_t>(z & 0xFFFF);
    }

private:
    std::uint64_t m_state = 0xcbf29ce484222325ULL;
};

long long Scaled(int dimension, JpegScale scale)
{
    return (static_cast<long long>(dimension) * scale.num + scale.denom - 1) / scale.denom;
}

// A decode that succeeded: within the bounds, at the chosen scale, covering what was asked.
void CheckDecoded(const DecodedPicture& picture, QSize cover)
{
    fuzz::Check(picture.width > 0 && picture.height > 0, "a decoded picture has a size");
    fuzz::Check(
        static_cast<long long>(picture.width) * picture.height <= kMaxPixels, "at most 100 megapixels");
    fuzz::Check(picture.image.format() == QImage::Format_RGB32, "decoded as RGB32");
    const JpegScale scale = ChooseJpegScale(QSize(picture.width, picture.height), cover);
    fuzz::Check(scale.num > 0 && scale.num * 8 >= scale.denom && scale.num <= scale.denom, "scale 1/8..1");
    fuzz::Check(picture.image.width() == Scaled(picture.width, scale)
            && picture.image.height() == Scaled(picture.height, scale),
        "the image has the size of the chosen scale");
    if (scale.num < scale.denom)
        fuzz::Check(picture.image.width() >= cover.width() && picture.image.height() >= cover.height(),
            "a reduced picture still covers what was asked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputHash hash(data, size);
    const std::span<const std::uint8_t> file(data, size);
    const QRect tile(0, 0, hash.TakeInt16() & 511, hash.TakeInt16() & 511);
    const int zoom = hash.TakeInt16();
    const int panX = hash.TakeInt16();
    const int panY = hash.TakeInt16();

    std::optional<DecodedPicture> picture = DecodeJpeg(file, tile.size());
    if (!picture)
        return 0;
    CheckDecoded(*picture, tile.size());

    const QSize whole(picture->width, picture->height);
    const std::optional<FrameFit> fit = FitFrame(tile, whole, zoom, panX, panY);
    if (!fit)
        return 0;
    fuzz::Check(!fit->source.isEmpty(), "a fit has something to draw");
    fuzz::Check(QRect(QPoint(0, 0), whole).contains(fit->source), "the source lies inside the picture");

    const QSize needed = CoverSize(*fit, whole);
    fuzz::Check(needed.width() <= whole.width() && needed.height() <= whole.height(),
        "the cover size is never more than the picture");
    if (picture->image.width() < needed.width() || picture->image.height() < needed.height()) {
        picture = DecodeJpeg(file, needed);
        fuzz::Check(picture.has_value(), "a picture that decoded once decodes at another scale");
        CheckDecoded(*picture, needed);
    }

    const double sx = static_cast<double>(picture->image.width()) / whole.width();
    const double sy = static_cast<double>(picture->image.height()) / whole.height();
    const QRectF source(
        fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx, fit->source.height() * sy);
    // Within rounding: the scale factors are quotients of whole pixels.
    constexpr double slack = 1e-6;
    fuzz::Check(source.left() >= -slack && source.top() >= -slack
            && source.right() <= picture->image.width() + slack
            && source.bottom() <= picture->image.height() + slack,
        "the scaled source lies inside the decoded image");

    DrawingSurface surface(tile.size().expandedTo(QSize(1, 1)));
    surface.StretchCopy(picture->image, source, fit->destination, tile);
    return 0;
}
