#include "platform/image/JpegDecoder.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <turbojpeg.h>

namespace tovi {
namespace {

constexpr long long kMaxPixels = 100'000'000;      // of the original picture
constexpr long long kMaxDecodeBytes = 256LL << 20; // output plus what the decoder buffers

struct TjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjCloser>;

long long Scaled(int dimension, JpegScale scale)
{
    return (static_cast<long long>(dimension) * scale.num + scale.denom - 1) / scale.denom;
}

bool IsFastScale(JpegScale scale)
{
    for (const int denom : {1, 2, 4, 8})
        if (scale.num * denom == scale.denom)
            return true;
    return false;
}

// Progressive pictures are held whole as coefficients while they decode.
bool IsProgressive(std::span<const std::uint8_t> data)
{
    std::size_t i = 2;
    while (i + 4 <= data.size() && data[i] == 0xFF) {
        const std::uint8_t marker = data[i + 1];
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA)
            return true;
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            || marker == 0xDA)
            return false;
        const std::size_t length = static_cast<std::size_t>(data[i + 2]) << 8 | data[i + 3];
        i += 2 + length;
    }
    return false;
}

// Whether the data ends before the decoder has read all of the picture: the decoder's own road
// through the file (markers, then each scan's entropy data up to the next marker) never comes to
// the end-of-image marker. Decided on the bytes, not on the decoder's messages, since it reports
// only its first warning and fills a missing end in with grey, black or a blurred early pass.
// With clean, the road is also copied there without the stray bytes between segments, so that a
// decode of the copy reports the first warning that is not about those.
bool IsCutShort(std::span<const std::uint8_t> data, std::vector<std::uint8_t>* clean = nullptr)
{
    std::size_t i = 2;
    const std::size_t n = data.size();
    const auto copy = [&](std::size_t from, std::size_t to) {
        if (clean)
            clean->insert(clean->end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                data.begin() + static_cast<std::ptrdiff_t>(to));
    };
    if (clean)
        clean->assign(data.begin(), data.begin() + 2);
    while (true) {
        // Stray bytes before a marker and fill bytes are skipped, as the decoder does.
        while (i < n && data[i] != 0xFF)
            ++i;
        while (i < n && data[i] == 0xFF)
            ++i;
        if (i >= n)
            return true;
        const std::size_t start = i - 1;
        const std::uint8_t marker = data[i++];
        if (marker == 0xD9) {
            copy(start, i);
            return false;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00) {
            copy(start, i);
            continue;
        }
        if (i + 2 > n)
            return true;
        const std::size_t length = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
        if (length < 2)
            return true;
        i += length;
        if (i > n)
            return true;
        if (marker == 0xDA) {
            // Entropy data: FF 00 is a stuffed byte and FF D0..D7 a restart marker; anything
            // else after FF ends the scan.
            while (i + 1 < n
                && !(data[i] == 0xFF && data[i + 1] != 0x00 && (data[i + 1] < 0xD0 || data[i + 1] > 0xD7)))
                ++i;
            if (i + 1 >= n)
                return true;
        }
        copy(start, i);
    }
}

// The decoder's first warning says that a scan met a marker or the end of the file before its
// last line; the rest of the picture would be filled in. An end-of-image marker where a restart
// marker was due is such an end too: a picture cut at a restart marker and closed.
bool IsEndOfDataWarning(const char* text)
{
    return text
        && (std::strstr(text, "Premature end of JPEG file")
            || std::strstr(text, "premature end of data segment")
            || std::strstr(text, "found marker 0xd9 instead of RST"));
}

// A failed decode that still gave every line of the picture: the decoder only warned (about
// stray bytes, odd scan parameters, a restart-marker glitch and the like), and not about having
// run out of data, whatever the file ends with.
bool IsHarmlessWarning(void* handle, std::span<const std::uint8_t> data,
    const std::function<int(void*, std::span<const std::uint8_t>)>& decode)
{
    if (tjGetErrorCode(handle) != TJERR_WARNING || IsEndOfDataWarning(tjGetErrorStr2(handle)))
        return false;
    std::vector<std::uint8_t> clean;
    if (IsCutShort(data, &clean))
        return false;
    // Only the first warning is told: when stray bytes between segments gave it, the copy
    // without them tells whether a scan also stopped early.
    if (clean.size() == data.size())
        return true;
    TjHandle again(tjInitDecompress());
    if (!again)
        return false;
    if (decode(again.get(), clean) == 0)
        return true;
    return tjGetErrorCode(again.get()) == TJERR_WARNING && !IsEndOfDataWarning(tjGetErrorStr2(again.get()));
}

} // namespace

JpegScale ChooseJpegScale(QSize picture, QSize cover)
{
    const int coverW = std::abs(cover.width());
    const int coverH = std::abs(cover.height());
    JpegScale best;
    if (coverW == 0 || coverH == 0 || cover == QSize())
        return best;
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const JpegScale candidate{factors[i].num, factors[i].denom};
        // Only 1/2, 1/4 and 1/8 have fast paths in libjpeg-turbo; the scales between them cost
        // more than a full decode (2592x1944 at 5/8: 22 ms against 14 ms at 1/1), so the
        // resampling does the rest.
        if (!IsFastScale(candidate) || candidate.num * best.denom >= best.num * candidate.denom)
            continue;
        if (Scaled(picture.width(), candidate) >= coverW && Scaled(picture.height(), candidate) >= coverH)
            best = candidate;
    }
    return best;
}

namespace {

// The picture's size from its header, when the data begin as a JPEG of an accepted size.
std::optional<QSize> HeaderSize(void* handle, std::span<const std::uint8_t> data)
{
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // A warning here (stray bytes before a marker) still gives the header; the decode decides.
    if (tjDecompressHeader3(handle, data.data(), static_cast<unsigned long>(data.size()), &width, &height,
            &subsampling, &colorspace)
            != 0
        && tjGetErrorCode(handle) != TJERR_WARNING)
        return std::nullopt;
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels)
        return std::nullopt;
    return QSize(width, height);
}

} // namespace

bool LooksLikeJpeg(std::span<const std::uint8_t> data)
{
    TjHandle handle(tjInitDecompress());
    return handle && HeaderSize(handle.get(), data).has_value();
}

std::optional<DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> data, QSize cover)
{
    TjHandle handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const std::optional<QSize> header = HeaderSize(handle.get(), data);
    if (!header)
        return std::nullopt;
    const int width = header->width();
    const int height = header->height();

    const JpegScale scale = ChooseJpegScale(QSize(width, height), cover);
    const long long outW = Scaled(width, scale);
    const long long outH = Scaled(height, scale);
    long long need = outW * outH * 4;
    if (IsProgressive(data))
        need += static_cast<long long>(width) * height * 3 * 2;
    if (need > kMaxDecodeBytes)
        return std::nullopt;

    QImage image(static_cast<int>(outW), static_cast<int>(outH), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // RGB32 is 0xffRRGGBB in native order; the decoder fills the pad byte with 0xff. The fast
    // IDCT and chroma upsampling cost a little accuracy that a live picture never shows, and
    // save about a sixth of a full-size decode. An enlarged picture shows the fast upsampling's
    // blocky colour edges: it gets the smooth one (10-15% of its decode, a few % of its frame).
    const bool enlarged = std::abs(cover.width()) > width || std::abs(cover.height()) > height;
    const int flags = TJFLAG_FASTDCT | (enlarged ? 0 : TJFLAG_FASTUPSAMPLE);
    const int pixelFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    const auto decode = [&](void* decoder, std::span<const std::uint8_t> bytes) {
        return tjDecompress2(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), image.bits(),
            static_cast<int>(outW), static_cast<int>(image.bytesPerLine()), static_cast<int>(outH),
            pixelFormat, flags);
    };
    if (decode(handle.get(), data) != 0 && !IsHarmlessWarning(handle.get(), data, decode))
        return std::nullopt;
    return DecodedPicture{std::move(image), width, height};
}

} // namespace tovi
