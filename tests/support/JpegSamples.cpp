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

Bytes Compress(const std::uint8_t* pixels, int width, int height, int pitch, int format, int quality)
{
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), &tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (!handle || tjCompress2(handle.get(), pixels, width, pitch, height, format, &out, &size, TJSAMP_420, quality, 0) != 0)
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

} // namespace

Bytes EncodeTestJpeg(int width, int height, unsigned seed, int quality, int noiseAmplitude)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-noiseAmplitude, noiseAmplitude);
    const double phase = seed * 0.7;
    Bytes rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double v = std::sin(x * 0.031 + phase) + std::sin(y * 0.047) + std::sin((x + y) * 0.019 + phase)
                + std::sin(std::sqrt(double(x) * x + double(y) * y) * 0.05);
            for (int c = 0; c < 3; ++c) {
                const int level = static_cast<int>(128 + 30 * v + 40 * std::sin(v * 2 + c * 2.1)) + noise(random);
                rgb[i++] = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
            }
        }
    }
    return Compress(rgb.data(), width, height, width * 3, TJPF_RGB, quality);
}

Bytes EncodeRgb32Jpeg(const std::uint8_t* pixels, int width, int height, int bytesPerLine, int quality)
{
    const int format = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
    return Compress(pixels, width, height, bytesPerLine, format, quality);
}

Bytes TruncatedJpeg(const Bytes& jpeg, std::size_t keep)
{
    return Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(std::min(keep, jpeg.size())));
}

Bytes HeaderOnlyJpeg(const Bytes& jpeg)
{
    const std::size_t scan = FindMarker(jpeg, 0xDA);
    if (scan == kNone)
        throw std::runtime_error("test picture: no scan header");
    return TruncatedJpeg(jpeg, scan + 2 + (static_cast<std::size_t>(jpeg[scan + 2]) << 8 | jpeg[scan + 3]));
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
