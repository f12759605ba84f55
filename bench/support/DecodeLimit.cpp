/*
 * Times the separate steps of showing a JPEG in thread CPU time and keeps the fastest round of
 * each, so that disturbed rounds drop out. ScaledDecoder does the decoding for all the
 * measurements. FastestCoveringDecode picks the cheapest scale that is still large enough, and
 * LimitPerShown decodes at that scale once more to get the input for timing the stretch and the
 * copy.
 */
#include "bench/support/DecodeLimit.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>

#include <QSysInfo>

#include <turbojpeg.h>

#include "capture/FrameFit.h"
#include "platform/image/BilinearStretch.h"

namespace tovi::bench {
namespace {

// Counts only the time the calling thread ran, so waiting and other threads stay out. Only the
// difference of two calls on the same thread means anything.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Rounds up as TurboJPEG does: 1081 at 1/8 gives (1081 + 7) / 8 = 136, not 135. Decode sizes its
// buffer with this, so it has to agree with the library.
int Scaled(int size, JpegScale scale)
{
    return (size * scale.num + scale.denom - 1) / scale.denom;
}

} // namespace

ScaledDecoder::ScaledDecoder()
    : m_handle(tjInitDecompress())
{
}

ScaledDecoder::~ScaledDecoder()
{
    if (m_handle)
        tjDestroy(m_handle);
}

QSize ScaledDecoder::PictureSize(std::span<const std::uint8_t> jpeg)
{
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // A missing handle ends here as an empty size, which also makes Decode return before it would
    // use the handle.
    if (!m_handle
        || tjDecompressHeader3(m_handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
               &height, &subsampling, &colorspace)
            != 0)
        return {};
    return {width, height};
}

bool ScaledDecoder::Decode(std::span<const std::uint8_t> jpeg, JpegScale scale, bool fastUpsample)
{
    const QSize picture = PictureSize(jpeg);
    if (picture.isEmpty())
        return false;
    const QSize out(Scaled(picture.width(), scale), Scaled(picture.height(), scale));
    // The buffer is made anew only when the size changes, so repeated decodes at one scale do not
    // time an allocation.
    if (m_image.size() != out)
        m_image = QImage(out, QImage::Format_RGB32);
    // Format_RGB32 is a 32-bit number 0xffRRGGBB, so its bytes in memory lie as B, G, R, X on a
    // little-endian machine and the other way round on a big-endian one.
    const int format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB;
    return tjDecompress2(m_handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), m_image.bits(),
               out.width(), static_cast<int>(m_image.bytesPerLine()), out.height(), format,
               TJFLAG_FASTDCT | (fastUpsample ? TJFLAG_FASTUPSAMPLE : 0))
        == 0;
}

std::pair<double, double> UpsamplingCost(const std::vector<std::vector<std::uint8_t>>& pictures, int rounds)
{
    ScaledDecoder decoder;
    std::pair<double, double> ms{
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    // Interleaved, so that a busy moment of the machine falls on both alike.
    for (int round = 0; round < rounds; ++round) {
        for (const bool fast : {true, false}) {
            const double start = ThreadCpuMs();
            for (const auto& jpeg : pictures)
                decoder.Decode(jpeg, {1, 1}, fast);
            const double each = (ThreadCpuMs() - start) / static_cast<double>(pictures.size());
            (fast ? ms.first : ms.second) = std::min(fast ? ms.first : ms.second, each);
        }
    }
    return ms;
}

DecodeLimit FastestCoveringDecode(
    const std::vector<std::vector<std::uint8_t>>& pictures, QSize cover, int rounds)
{
    // The time stays infinite when there are no pictures or no scale covers, so any measured round
    // beats it.
    DecodeLimit best{{1, 1}, std::numeric_limits<double>::infinity()};
    if (pictures.empty())
        return best;
    ScaledDecoder decoder;
    const QSize picture = decoder.PictureSize(pictures.front());
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; i < count; ++i) {
        // For a 1920x1080 picture and a cover of 640x360, 3/8 gives 720x405 and is timed, while
        // 1/4 gives 480x270 and is skipped. The first picture's size stands for all of them.
        const JpegScale scale{factors[i].num, factors[i].denom};
        // Above 1 a decode does all the work of a full one and more.
        if (scale.num > scale.denom || Scaled(picture.width(), scale) < cover.width()
            || Scaled(picture.height(), scale) < cover.height())
            continue;
        decoder.Decode(pictures.front(), scale); // the image buffer and caches
        double fastestRound = std::numeric_limits<double>::infinity();
        for (int round = 0; round < rounds; ++round) {
            const double start = ThreadCpuMs();
            for (const auto& jpeg : pictures)
                decoder.Decode(jpeg, scale);
            fastestRound
                = std::min(fastestRound, (ThreadCpuMs() - start) / static_cast<double>(pictures.size()));
        }
        if (fastestRound < best.ms)
            best = {scale, fastestRound};
    }
    return best;
}

ShownLimit LimitPerShown(
    const std::vector<std::vector<std::uint8_t>>& pictures, const QRect& tile, int rounds)
{
    ShownLimit limit;
    if (pictures.empty())
        return limit;
    ScaledDecoder decoder;
    const QSize picture = decoder.PictureSize(pictures.front());
    // Without a fit nothing is timed and the stretch and copy costs stay 0.
    const std::optional<FrameFit> fit = FitFrame(tile, picture, 0, 0, 0);
    if (!fit)
        return limit;
    limit.decode = FastestCoveringDecode(pictures, CoverSize(*fit, picture), rounds);
    std::vector<QImage> decoded;
    // Each stored image shares its pixels with the decoder's until the next Decode calls bits(),
    // which detaches the decoder's image; the stored ones therefore keep their own picture.
    for (const auto& jpeg : pictures) {
        decoder.Decode(jpeg, limit.decode.scale);
        decoded.push_back(decoder.Image());
    }
    QImage target(tile.size(), QImage::Format_RGB32);
    target.fill(Qt::black);
    // Moves the destination from window to tile coordinates and clips it to the tile, since the
    // copy below writes to raw rows without any bounds check.
    const QRect destination = fit->destination.translated(-tile.topLeft()) & target.rect();
    QImage copy(target.size(), QImage::Format_RGB32);
    double stretch = std::numeric_limits<double>::infinity();
    double copied = std::numeric_limits<double>::infinity();
    for (int round = 0; round < rounds; ++round) {
        double start = ThreadCpuMs();
        for (const QImage& image : decoded) {
            if (image.size() == destination.size())
                continue; // drawn as decoded: the copy below is all it needs
            if (!StretchBilinear(image, QRectF(image.rect()), target, destination, destination)) {
                const QImage scaled
                    = image.scaled(destination.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Takes over a single pixel, so this branch times the scaling and not a second
                // copy.
                std::memcpy(target.bits(), scaled.constBits(), 4);
            }
        }
        stretch = std::min(stretch, (ThreadCpuMs() - start) / static_cast<double>(decoded.size()));
        start = ThreadCpuMs();
        // Every pass copies the same target: the cost depends on the destination's size, not on
        // which picture is in it. QRect's bottom() is the last row itself, hence the <=.
        for (std::size_t i = 0; i < decoded.size(); ++i)
            for (int y = destination.top(); y <= destination.bottom(); ++y)
                std::memcpy(copy.scanLine(y) + destination.left() * 4,
                    target.constScanLine(y) + destination.left() * 4,
                    static_cast<std::size_t>(destination.width()) * 4);
        copied = std::min(copied, (ThreadCpuMs() - start) / static_cast<double>(decoded.size()));
    }
    limit.stretchMs = stretch;
    limit.copyMs = copied;
    return limit;
}

// Uses the same fit as LimitPerShown, so both work with the same cover; empty when the picture has
// no fit in the tile.
QSize TileCover(const QRect& tile, QSize picture)
{
    const std::optional<FrameFit> fit = FitFrame(tile, picture, 0, 0, 0);
    return fit ? CoverSize(*fit, picture) : QSize();
}

} // namespace tovi::bench
