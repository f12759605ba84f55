#include "tests/support/JpegSamples.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

#include <turbojpeg.h>

namespace tovi::test {
namespace {

Bytes Compress(
    const std::uint8_t* pixels, int width, int height, int pitch, int format, int quality, int flags = 0)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), &tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (!handle
        || tjCompress2(
               handle.get(), pixels, width, pitch, height, format, &out, &size, TJSAMP_420, quality, flags)
            != 0)
        throw std::runtime_error("test picture: encoding failed");
    Bytes bytes(out, out + size);
    tjFree(out);
    return bytes;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Offset of the first marker with that code at the top level of the header, or npos.
std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code)
{
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        if (jpeg[i + 1] == code)
            return i;
        i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return kNone;
}

Bytes TestPixels(int width, int height, unsigned seed, int noiseAmplitude)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-noiseAmplitude, noiseAmplitude);
    const double phase = seed * 0.7;
    Bytes rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double v = std::sin(x * 0.031 + phase) + std::sin(y * 0.047)
                + std::sin((x + y) * 0.019 + phase)
                + std::sin(std::sqrt(double(x) * x + double(y) * y) * 0.05);
            for (int c = 0; c < 3; ++c) {
                const int level
                    = static_cast<int>(128 + 30 * v + 40 * std::sin(v * 2 + c * 2.1)) + noise(random);
                rgb[i++] = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
            }
        }
    }
    return rgb;
}

// The offset just past the scan header at the top level, and the first byte of entropy data.
std::size_t ScanDataStart(const Bytes& jpeg)
{
    const std::size_t scan = FindMarker(jpeg, 0xDA);
    if (scan == kNone)
        throw std::runtime_error("test picture: no scan header");
    return scan + 2 + (static_cast<std::size_t>(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
}

// The first marker FF code in the entropy data of the first scan, or npos.
std::size_t FindScanMarker(const Bytes& jpeg, std::uint8_t code)
{
    for (std::size_t i = ScanDataStart(jpeg); i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    }
    return kNone;
}

Bytes Inserted(Bytes jpeg, std::size_t at, std::initializer_list<std::uint8_t> bytes)
{
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), bytes);
    return jpeg;
}

} // namespace

Bytes EncodeTestJpeg(int width, int height, unsigned seed, int quality, int noiseAmplitude)
{
    const Bytes rgb = TestPixels(width, height, seed, noiseAmplitude);
    return Compress(rgb.data(), width, height, width * 3, TJPF_RGB, quality);
}

Bytes EncodeProgressiveTestJpeg(int width, int height)
{
    const Bytes rgb = TestPixels(width, height, 1, 24);
    return Compress(rgb.data(), width, height, width * 3, TJPF_RGB, 85, TJFLAG_PROGRESSIVE);
}

Bytes RestartMarkedJpeg(int width, int strips)
{
    // Every strip is one row of 16 x 16 blocks coded on its own: its entropy data starts with
    // fresh DC predictions and ends padded to a byte, which is just what a restart interval is.
    // The tables are the same for every strip (same quality, standard Huffman tables).
    std::vector<Bytes> parts;
    for (int i = 0; i < strips; ++i)
        parts.push_back(EncodeTestJpeg(width, 16, static_cast<unsigned>(i + 1)));
    const Bytes& first = parts.front();
    const std::size_t scan = FindMarker(first, 0xDA);
    const std::size_t frame = FindMarker(first, 0xC0);
    if (scan == kNone || frame == kNone || width % 16 != 0)
        throw std::runtime_error("test picture: cannot build restart intervals");
    Bytes jpeg(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(scan));
    const int height = 16 * strips;
    jpeg[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[frame + 6] = static_cast<std::uint8_t>(height & 0xff);
    const int interval = width / 16;
    jpeg.insert(jpeg.end(),
        {0xFF, 0xDD, 0x00, 0x04, static_cast<std::uint8_t>(interval >> 8),
            static_cast<std::uint8_t>(interval & 0xff)});
    jpeg.insert(jpeg.end(), first.begin() + static_cast<std::ptrdiff_t>(scan),
        first.begin() + static_cast<std::ptrdiff_t>(ScanDataStart(first)));
    for (int i = 0; i < strips; ++i) {
        if (i > 0)
            jpeg.insert(jpeg.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + (i - 1) % 8)});
        const Bytes& part = parts[static_cast<std::size_t>(i)];
        // Each strip ends with its end-of-image marker, which is not part of its data.
        jpeg.insert(
            jpeg.end(), part.begin() + static_cast<std::ptrdiff_t>(ScanDataStart(part)), part.end() - 2);
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

std::vector<JpegSample> QuirkyCompleteJpegs()
{
    const Bytes plain = EncodeTestJpeg(160, 120);
    std::vector<JpegSample> samples;
    // A carriage return and line feed before the quantisation tables, as a camera's web server
    // that writes its headers with the picture can leave them: "extraneous bytes before marker".
    samples.push_back(
        {"StrayBytesBeforeAMarker", Inserted(plain, FindMarker(plain, 0xDB), {0x0D, 0x0A}), 160, 120});
    // Padding between the last scan data and the end-of-image marker.
    samples.push_back({"ExtraneousDataBeforeTheEnd",
        Inserted(plain, plain.size() - 2, {0x00, 0x00, 0x00, 0x7F}), 160, 120});
    {
        // A baseline scan that claims a spectral end of 0 instead of 63 ("invalid SOS parameters
        // for sequential JPEG"); a baseline decoder reads all 64 coefficients regardless.
        Bytes odd = plain;
        odd[ScanDataStart(odd) - 2] = 0;
        samples.push_back({"OddScanParametersInABaselineFile", std::move(odd), 160, 120});
    }
    {
        // The second restart marker carries the wrong number (RST5 where RST1 belongs); the
        // decoder resynchronises and fills that interval in.
        Bytes glitch = RestartMarkedJpeg(64, 6);
        const std::size_t second = FindScanMarker(glitch, 0xD1);
        if (second == kNone)
            throw std::runtime_error("test picture: no second restart marker");
        glitch[second + 1] = 0xD5;
        samples.push_back({"RestartMarkerGlitch", std::move(glitch), 64, 96});
    }
    return samples;
}

std::vector<JpegSample> CutShortJpegs()
{
    const Bytes plain = EncodeTestJpeg(160, 120);
    const Bytes progressive = EncodeProgressiveTestJpeg(160, 120);
    const Bytes restart = RestartMarkedJpeg(64, 6);
    const Bytes stray = QuirkyCompleteJpegs().front().bytes;
    std::vector<JpegSample> samples;
    samples.push_back({"HalfOfTheScan", TruncatedJpeg(plain, plain.size() / 2), 160, 120});
    samples.push_back({"LastRowMissing", TruncatedJpeg(plain, plain.size() - 60), 160, 120});
    samples.push_back({"EndMarkerMissing", TruncatedJpeg(plain, plain.size() - 2), 160, 120});
    // Its first warning is a harmless one; the end of data comes later.
    samples.push_back({"QuirkyAndCutShort", TruncatedJpeg(stray, stray.size() * 2 / 3), 160, 120});
    // The decoder makes a whole-looking picture of the passes it got.
    samples.push_back(
        {"ProgressiveAfterItsFirstPasses", TruncatedJpeg(progressive, progressive.size() * 2 / 3), 160, 120});
    // Cut inside the scan and then closed with an end-of-image marker: the decoder warns
    // "premature end of data segment" and fills the rest in grey.
    const auto closed = [](Bytes bytes) {
        bytes.push_back(0xFF);
        bytes.push_back(0xD9);
        return bytes;
    };
    samples.push_back(
        {"CutInsideTheScanAndClosed", closed(TruncatedJpeg(plain, plain.size() / 2)), 160, 120});
    samples.push_back(
        {"LastRowsMissingAndClosed", closed(TruncatedJpeg(plain, plain.size() - 60)), 160, 120});
    {
        // An end-of-image marker in the middle of the scan, the rest of the data after it.
        Bytes middle = plain;
        const std::size_t at = (ScanDataStart(plain) + plain.size()) / 2;
        middle[at] = 0xFF;
        middle[at + 1] = 0xD9;
        samples.push_back({"EndMarkerInTheMiddleOfTheScan", std::move(middle), 160, 120});
    }
    // Stray bytes give the first warning; the scan stops early after them.
    samples.push_back({"QuirkyCutAndClosed", closed(TruncatedJpeg(stray, stray.size() * 2 / 3)), 160, 120});
    samples.push_back({"ProgressiveCutInsideAScanAndClosed",
        closed(TruncatedJpeg(progressive, progressive.size() * 2 / 3)), 160, 120});
    {
        // Ends just before a restart marker, so it stops at the edge of an interval.
        const std::size_t third = FindScanMarker(restart, 0xD2);
        if (third == kNone)
            throw std::runtime_error("test picture: no third restart marker");
        samples.push_back({"AtARestartMarker", TruncatedJpeg(restart, third), 64, 96});
    }
    // The decoder warns "found marker 0xd9 instead of RSTn" and fills the rest in grey.
    samples.push_back({"AtARestartMarkerAndClosed", CutAtRestartMarkerAndClosed(restart, 2), 64, 96});
    return samples;
}

Bytes CutAtRestartMarkerAndClosed(const Bytes& restartMarked, int n)
{
    const std::size_t at = FindScanMarker(restartMarked, static_cast<std::uint8_t>(0xD0 + n));
    if (at == kNone)
        throw std::runtime_error("test picture: no such restart marker");
    Bytes bytes = TruncatedJpeg(restartMarked, at);
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

Bytes EncodeRgb32Jpeg(const std::uint8_t* pixels, int width, int height, int bytesPerLine, int quality)
{
    const int format = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
    return Compress(pixels, width, height, bytesPerLine, format, quality);
}

Bytes FlatJpeg(std::uint32_t rgb, int width, int height)
{
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF000000u | rgb);
    return EncodeRgb32Jpeg(
        reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4, 90);
}

Bytes TruncatedJpeg(const Bytes& jpeg, std::size_t keep)
{
    return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(std::min(keep, jpeg.size())));
}

Bytes HeaderOnlyJpeg(const Bytes& jpeg)
{
    return TruncatedJpeg(jpeg, ScanDataStart(jpeg));
}

Bytes OversizedHeaderJpeg(int width, int height)
{
    Bytes jpeg = EncodeTestJpeg(16, 16);
    const std::size_t frame = FindMarker(jpeg, 0xC0);
    if (frame == kNone)
        throw std::runtime_error("test picture: no frame header");
    // Frame header: length (2), precision (1), height (2), width (2).
    jpeg[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[frame + 6] = static_cast<std::uint8_t>(height & 0xff);
    jpeg[frame + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[frame + 8] = static_cast<std::uint8_t>(width & 0xff);
    return jpeg;
}

} // namespace tovi::test
