// Candidates for the stretch of a decoded picture into its tile, on the sizes the viewer meets
// (a 1920x1080 window: the single view and the 2+1 tiles, after the decoder's 1/8..1 reduction).
// Prints, per case and candidate, the fastest time of one stretch, the process CPU per stretch and the mean
// and largest difference per channel from Qt's smooth scale (QImage::scaled with Qt::SmoothTransformation);
// then what each makes of a plain colour (a resampler must keep it, alpha byte included, as RGB32 requires).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libyuv/scale_argb.h>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <pixman.h>

#include "bench/meter/ProcessCpu.h"
#include "platform/image/BilinearStretch.h"
#include "platform/image/JpegDecoder.h"
#include "tests/support/JpegSamples.h"

using namespace tovi;
using tovi::bench::ProcessCpuSeconds;

namespace {

struct Case {
    const char* name;
    QSize picture;
    QSize destination;
};

// Decoded sizes follow from the fit of each picture in the single view (1920x1040 drawing
// area) and in the 2+1 tiles (960x346 top, 1920x694 bottom).
const Case kCases[] = {
    {"640x480 single (enlarge)", {640, 480}, {1368, 1022}},
    {"1080p single", {1920, 1080}, {1830, 1022}},
    {"1080p 2+1 top (1/2)", {1920, 1080}, {597, 328}},
    {"1080p 2+1 bottom", {1920, 1080}, {1216, 676}},
    {"2592x1944 single", {2592, 1944}, {1368, 1022}},
    {"2592x1944 2+1 top (1/4)", {2592, 1944}, {416, 328}},
};

using Stretch = std::function<void(const QImage& from, QImage& to)>;

void QtDrawImage(const QImage& from, QImage& to)
{
    QPainter painter(&to);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(to.rect()), from, QRectF(from.rect()));
}

// What the surface does: its own bilinear stretch, Qt's below half the size.
void OwnBilinear(const QImage& from, QImage& to, StretchPath path)
{
    if (!StretchBilinear(from, QRectF(from.rect()), to, to.rect(), to.rect(), path))
        QtDrawImage(from, to);
}

void QtScaled(const QImage& from, QImage& to)
{
    to = from.scaled(to.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Pixman(const QImage& from, QImage& to, pixman_filter_t filter)
{
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, from.width(), from.height(),
        reinterpret_cast<uint32_t*>(const_cast<uchar*>(from.constBits())),
        static_cast<int>(from.bytesPerLine()));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, to.width(), to.height(),
        reinterpret_cast<uint32_t*>(to.bits()), static_cast<int>(to.bytesPerLine()));
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(from.width()) / to.width()),
        pixman_double_to_fixed(double(from.height()) / to.height()));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, to.width(), to.height());
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

void Yuv(const QImage& from, QImage& to, libyuv::FilterMode mode)
{
    libyuv::ARGBScale(from.constBits(), static_cast<int>(from.bytesPerLine()), from.width(), from.height(),
        to.bits(), static_cast<int>(to.bytesPerLine()), to.width(), to.height(), mode);
}

struct Difference {
    double mean = 0;
    int largest = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = std::abs(qRed(pa[x]) - qRed(pb[x]));
            const int dg = std::abs(qGreen(pa[x]) - qGreen(pb[x]));
            const int db = std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            sum += dr + dg + db;
            d.largest = std::max({d.largest, dr, dg, db});
        }
    }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<std::pair<std::string, Stretch>> candidates = {
        {"Qt drawImage smooth", QtDrawImage},
        {"Qt QImage::scaled smooth", QtScaled},
        // The SSE2 path is left out: it runs only where there is no AVX, and timed on a processor
        // with AVX its legacy instructions pay for the vector state other code leaves behind.
        {"own bilinear (AVX2)", [](const QImage& f, QImage& t) { OwnBilinear(f, t, StretchPath::Fastest); }},
        {"pixman bilinear", [](const QImage& f, QImage& t) { Pixman(f, t, PIXMAN_FILTER_BILINEAR); }},
        {"pixman good", [](const QImage& f, QImage& t) { Pixman(f, t, PIXMAN_FILTER_GOOD); }},
        {"libyuv bilinear", [](const QImage& f, QImage& t) { Yuv(f, t, libyuv::kFilterBilinear); }},
        {"libyuv box", [](const QImage& f, QImage& t) { Yuv(f, t, libyuv::kFilterBox); }},
    };
    for (const Case& c : kCases) {
        const test::Bytes jpeg = test::EncodeTestJpeg(c.picture.width(), c.picture.height(), 7, 85, 3);
        const std::optional<DecodedPicture> decoded = DecodeJpeg(jpeg, c.destination);
        if (!decoded) {
            std::printf("%s: no picture\n", c.name);
            return 1;
        }
        const QImage& from = decoded->image;
        const QImage reference = from.scaled(c.destination, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
        std::printf("%s: decoded %dx%d -> %dx%d\n", c.name, from.width(), from.height(),
            c.destination.width(), c.destination.height());
        for (const auto& [name, stretch] : candidates) {
            QImage to(c.destination, QImage::Format_RGB32);
            to.fill(Qt::black);
            stretch(from, to); // warm-up, and the picture compared
            const Difference d = Compare(to.convertToFormat(QImage::Format_RGB32), reference);
            // The fastest of many rounds (the figure a loaded machine disturbs least), and the
            // CPU of the whole process per stretch: Qt spreads a large drawImage over its pool.
            double ms = 1e9;
            const int rounds = 60;
            const double cpuBefore = ProcessCpuSeconds() * 1e3;
            for (int i = 0; i < rounds; ++i) {
                QElapsedTimer timer;
                timer.start();
                stretch(from, to);
                ms = std::min(ms, double(timer.nsecsElapsed()) / 1e6);
            }
            const double cpu = (ProcessCpuSeconds() * 1e3 - cpuBefore) / rounds;
            std::printf("  %-26s %7.3f ms  cpu %7.3f ms  mean diff %5.2f  largest %3d\n", name.c_str(), ms,
                cpu, d.mean, d.largest);
        }
    }
    const QRgb plain = qRgb(200, 30, 60);
    QImage from(64, 48, QImage::Format_RGB32);
    from.fill(plain);
    std::printf("plain colour %08x, 64x48 -> 150x100:\n", plain);
    for (const auto& [name, stretch] : candidates) {
        QImage to(150, 100, QImage::Format_RGB32);
        to.fill(Qt::black);
        stretch(from, to);
        std::printf("  %-26s %08x\n", name.c_str(), reinterpret_cast<const QRgb*>(to.constScanLine(50))[75]);
    }
    return 0;
}
