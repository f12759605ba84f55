// The network and picture pieces of one frame: requests per frame at the camera for Basic and
// Digest over 200 frames, JPEG decode times at full size and at the scale that covers a tile,
// and QPainter::drawImage times per source format (the decoder's output format is the fastest).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/image/JpegDecoder.h"
#include "platform/net/HttpClient.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;
using namespace tovi::test;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the work once outside the clock, then divides the wall time of the timed runs by their
// number, so the result is a mean and one slow run moves it. The count must be above zero, since
// it is the divisor.
double MillisecondsPerRun(int runs, const std::function<void()>& run)
{
    run(); // warm
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// One client fetches every frame, so whatever it keeps between requests carries over. The server's
// own count tells how many requests a frame took: if the first frame takes 2 and the other 199
// take one each, the total is 201 and the ratio is (201 - 2) / 199 = 1.000.
void RequestsPerFrame(AuthScheme scheme, const char* name, const Bytes& jpeg)
{
    constexpr int kFrames = 200;
    TestCameraServer server;
    server.RequireAuth(scheme, "admin", "s3cret");
    server.Serve("/snap.jpg", ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end())));
    HttpClient client;
    std::size_t bytes = 0;
    std::size_t firstFrame = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        client.Get(HttpRequest{"127.0.0.1", server.Port(), "/snap.jpg", "admin", "s3cret"},
            [&](const std::uint8_t*, std::size_t size) { bytes += size; });
        // Taken inside the loop so that the extra requests of a first exchange can be subtracted
        // from the steady figure.
        if (i == 0)
            firstFrame = server.RequestCount();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::size_t requests = server.RequestCount();
    // The request ratio leaves the first frame out, but the time per frame is spread over all 200,
    // first one included.
    std::printf("%-7s %d frames: %zu requests (first frame %zu), %.3f per frame after it; %.2f ms per frame, "
                "%zu body bytes\n",
        name, kFrames, requests, firstFrame, static_cast<double>(requests - firstFrame) / (kFrames - 1),
        ms / kFrames, bytes);
}

void RequestsPerFrameAtNginx(const Bytes& jpeg)
{
    constexpr int kFrames = 200;
    TempDir site;
    std::filesystem::create_directory(site / "private");
    // The picture is put in place before the fixture starts, under the path that the requests
    // below ask for.
    WriteBytes(site / "private" / "snap.jpg", jpeg);
    NginxFixture nginx(site.Path(), "admin", "s3cret");
    // Without nginx only this figure is lost: main goes on to the decode and drawing times.
    if (!nginx.Running()) {
        std::printf("nginx did not start\n");
        return;
    }
    HttpClient client;
    for (int i = 0; i < kFrames; ++i)
        client.Get(HttpRequest{"127.0.0.1", nginx.Port(), "/private/snap.jpg", "admin", "s3cret"},
            [](const std::uint8_t*, std::size_t) {});
    std::printf("nginx Basic %d frames: %zu requests\n", kFrames, nginx.RequestCount());
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, whose constructor picks the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::setenv("no_proxy", "*", 1);

    const Bytes jpeg = EncodeTestJpeg(1920, 1080);
    std::printf("test picture 1920x1080: %zu bytes\n", jpeg.size());
    RequestsPerFrame(AuthScheme::None, "none", jpeg);
    RequestsPerFrame(AuthScheme::Basic, "Basic", jpeg);
    RequestsPerFrame(AuthScheme::Digest, "Digest", jpeg);
    RequestsPerFrameAtNginx(jpeg);

    // An eighth of the picture is 240x135, which covers 100x71 but not 222x162, because 135 rows
    // are fewer than 162.
    for (const QSize cover : {QSize(1920, 1080), QSize(960, 540), QSize(222, 162), QSize(100, 71)}) {
        QSize decoded;
        const double ms = MillisecondsPerRun(20, [&] { decoded = DecodeJpeg(jpeg, cover)->image.size(); });
        std::printf("decode 1920x1080 to cover %dx%d: decoded %dx%d, %.2f ms\n", cover.width(),
            cover.height(), decoded.width(), decoded.height(), ms);
    }

    const QImage decoded = DecodeJpeg(jpeg, QSize(960, 540))->image;
    QImage surface(1280, 720, QImage::Format_RGB32);
    for (const auto& [format, name] :
        {std::pair{QImage::Format_RGB32, "RGB32"}, std::pair{QImage::Format_RGB888, "RGB888"},
            std::pair{QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied"}}) {
        // Converted outside the timed lambda, so the figure holds the drawing alone and not the
        // change of format.
        const QImage source = decoded.convertToFormat(format);
        const double ms = MillisecondsPerRun(50, [&] {
            QPainter painter(&surface);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The target ends at 1271x711, inside the 1280x720 surface, and the source at 940x520,
            // inside the 960x540 asked of the decoder. The stretch is about 1.37 times across and
            // 1.40 down, so smooth filtering has real work to do.
            painter.drawImage(QRectF(9, 9, 1262, 702), source, QRectF(20, 20, 920, 500));
        });
        std::printf("drawImage smooth %s 920x500 -> 1262x702 on RGB32: %.2f ms\n", name, ms);
    }
    return 0;
}
