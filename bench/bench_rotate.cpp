// A camera mounted sideways or upside down against the same picture upright: per picture shown,
// what the worker does (decode at the cover the fit needs, the fit, the stretch onto the
// surface) in the single view of a 1920x1080 screen. The upright side is a camera sending the
// turned picture's size, so both draw the same pixels from the same number of pixels. Rounds
// interleave the two; the median of each is printed, and the stretch alone beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "capture/FrameFit.h"
#include "platform/image/BilinearStretch.h"
#include "platform/image/JpegDecoder.h"
#include "tests/support/JpegSamples.h"

using namespace tovi;

namespace {

const QRect kTile(0, 0, 1920, 1040);

struct Shown {
    double total = 0;   // ms
    double stretch = 0; // ms
};

Shown ShowOnce(const test::Bytes& jpeg, QSize camera, PictureTurn turn, QImage& surface)
{
    const auto start = std::chrono::steady_clock::now();
    const auto fit = FitTurnedFrame(kTile, camera, turn, 0, 0, 0);
    const std::optional<DecodedPicture> picture = DecodeJpeg(jpeg, CoverSize(*fit, camera, turn));
    const QSize decoded = TurnedSize(picture->image.size(), turn);
    const QSize turned = TurnedSize(camera, turn);
    const double sx = static_cast<double>(decoded.width()) / turned.width();
    const double sy = static_cast<double>(decoded.height()) / turned.height();
    const QRectF source(
        fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx, fit->source.height() * sy);
    const auto stretchStart = std::chrono::steady_clock::now();
    StretchBilinear(picture->image, source, surface, fit->destination, kTile, StretchPath::Fastest, turn);
    const auto end = std::chrono::steady_clock::now();
    return Shown{std::chrono::duration<double, std::milli>(end - start).count(),
        std::chrono::duration<double, std::milli>(end - stretchStart).count()};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize camera(1920, 1080);
    QImage surface(kTile.size(), QImage::Format_RGB32);
    for (const int degrees : {90, 180, 270}) {
        for (const bool mirror : {false, true}) {
            const PictureTurn turn{degrees, mirror};
            const QSize plain = TurnedSize(camera, turn);
            const test::Bytes turnedJpeg = test::EncodeTestJpeg(camera.width(), camera.height(), 5, 85, 3);
            const test::Bytes uprightJpeg = test::EncodeTestJpeg(plain.width(), plain.height(), 5, 85, 3);
            std::vector<double> tovi, upright, toviStretch, uprightStretch;
            const int rounds = 60;
            for (int i = 0; i < rounds + 3; ++i) {
                const Shown t = ShowOnce(turnedJpeg, camera, turn, surface);
                const Shown u = ShowOnce(uprightJpeg, plain, PictureTurn{}, surface);
                if (i < 3)
                    continue; // warm-up
                tovi.push_back(t.total);
                upright.push_back(u.total);
                toviStretch.push_back(t.stretch);
                uprightStretch.push_back(u.stretch);
            }
            std::printf("rotate 1920x1080 %d%s: tovi %.2f ms/shown; upright %.2f ms/shown "
                        "(stretch alone %.3f vs %.3f ms)\n",
                degrees, mirror ? " mirrored" : "", Median(tovi), Median(upright), Median(toviStretch),
                Median(uprightStretch));
        }
    }
    return 0;
}
