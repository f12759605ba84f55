// Requests a second that one tile's worker sends to cameras that give no picture (a wrong
// password, an error page, a redirect loop), to a fast camera of a static picture on a 60 Hz
// surface, with and without a frame-rate cap; and how many parts of a 1080p 25 fps MJPEG stream
// one tile draws of those sent. Prints figures; asserts nothing.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/net/HttpClient.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/TempFolder.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace {

using namespace std::chrono_literals;
using tovi::test::ScriptedAnswer;
using tovi::test::TestCameraServer;

// Each measurement builds its own surface and one worker, lets the worker run against a local
// server, then shuts down in a fixed order: set m_bStop, call EndAll on the shared WorkerOwner,
// and reset the probe's abort state. Figures are read only after that, while the surface and any
// test camera still exist. Because the owner, the abort state and the settings are shared across
// the process, main runs the measurements one after another. Still pictures are counted as
// requests at the camera over a fixed window, streams as pictures drawn on the surface.
constexpr auto kWindow = 5s;

// The script runs before the worker is created, so even the first request meets the scripted
// answer. A negative frameCap leaves the setting untouched; zero or more is stored for this run
// alone.
void Measure(const char* name, const std::function<void(TestCameraServer&)>& script, const QString& temp,
    int frameCap = -1)
{
    TestCameraServer camera;
    script(camera);
    tovi::CaptureEnvironment env;
    env.tempFolder = [temp] { return std::optional<QString>(temp); };
    // The cap goes through the shared settings rather than env, and is stored before the worker
    // exists so that no request is made without it.
    if (frameCap >= 0)
        tovi::Extension().SetValue(QStringLiteral("View/FrameCap"), frameCap);
    QWidget viewer;
    auto surface = std::make_shared<tovi::DrawingSurface>(QSize(640, 480));
    auto worker = tovi::CToviThread::Create(&viewer, surface, QString::fromStdString(camera.Url("/snap.jpg")),
        QStringLiteral("admin"), QStringLiteral("wrong"), 1, QRect(0, 0, 640, 480), env);
    worker->Start();
    std::this_thread::sleep_for(kWindow);
    worker->m_bStop = true;
    tovi::WorkerOwner::Instance().EndAll();
    tovi::HttpClientProbe::ResetAbort();
    // Converting the window to double seconds keeps the fraction: 301 requests in 5 s give 60.2,
    // not 60.
    const double perSecond
        = static_cast<double>(camera.RequestCount()) / std::chrono::duration<double>(kWindow).count();
    std::printf("%-28s %8.1f requests/s (%zu in %lld s)\n", name, perSecond, camera.RequestCount(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kWindow).count()));
    // Without this removal the cap would carry over into every later measurement in the process.
    if (frameCap >= 0)
        tovi::Extension().Remove(QStringLiteral("View/FrameCap"));
}

// A 25 fps stream of 1080p pictures, once through, into a 960x540 tile of a 60 Hz surface.
void MeasureStream(const char* name, tovi::test::StreamDeviation deviation,
    const std::vector<std::string>& pictures, const QString& temp)
{
    // 125 parts at the 40 ms interval given below make the five seconds.
    constexpr int kParts = 125; // five seconds
    std::vector<std::string> parts;
    // Pictures repeat in order: with five of them, part 5 is picture 0 again, so neighbouring
    // parts differ and each picture is sent 25 times. The list must not be empty, since its size
    // is the divisor.
    for (int i = 0; i < kParts; ++i)
        parts.push_back(pictures[static_cast<std::size_t>(i) % pictures.size()]);
    TestCameraServer camera;
    camera.Serve("/stream", ScriptedAnswer::Stream(parts, deviation, 40ms, true));
    tovi::CaptureEnvironment env;
    env.tempFolder = [temp] { return std::optional<QString>(temp); };
    QWidget viewer;
    auto surface = std::make_shared<tovi::DrawingSurface>(QSize(960, 540));
    auto worker = tovi::CToviThread::Create(&viewer, surface, QString::fromStdString(camera.Url("/stream")),
        {}, {}, 1, QRect(0, 0, 960, 540), env);
    worker->Start();
    const auto start = std::chrono::steady_clock::now();
    // The worker normally ends by itself once the stream is over; the 30 s limit, six times the
    // stream's length, keeps a worker that never ends from hanging the benchmark.
    while (!worker->IsEnded() && std::chrono::steady_clock::now() - start < 30s)
        std::this_thread::sleep_for(20ms);
    worker->m_bStop = true;
    tovi::WorkerOwner::Instance().EndAll();
    tovi::HttpClientProbe::ResetAbort();
    std::printf("%-28s %8llu drawn of %d sent\n", name,
        static_cast<unsigned long long>(surface->PicturesDrawn(QRect(0, 0, 960, 540))), kParts);
}

// ffmpeg's own MJPEG stream: 1080p at 25 fps, kFrames frames, to one client.
void MeasureFfmpeg(const QString& temp, const std::string& log)
{
    constexpr int kFrames = 125;
    // The probe is destroyed when the lambda returns, which gives up the port before ffmpeg is
    // told to listen on it.
    const std::uint16_t port = [] {
        TestCameraServer probe; // a port that was free a moment ago
        return probe.Port();
    }();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/stream";
    // Here ffmpeg is the HTTP server and the worker its client. The -re option paces the generated
    // source at its own 25 fps, so 125 frames take about five seconds instead of being sent as
    // fast as they encode.
    const pid_t ffmpeg = tovi::test::SpawnLogged("/usr/bin/ffmpeg",
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
            "testsrc2=size=1920x1080:rate=25", "-frames:v", std::to_string(kFrames), "-q:v", "4", "-f",
            "mpjpeg", "-listen", "1", url},
        {}, log);
    // If ffmpeg could not be started, this measurement is skipped without a printed line and the
    // program still succeeds.
    if (ffmpeg <= 0)
        return;
    tovi::CaptureEnvironment env;
    env.tempFolder = [temp] { return std::optional<QString>(temp); };
    QWidget viewer;
    const QRect tile(0, 0, 960, 540);
    auto surface = std::make_shared<tovi::DrawingSurface>(tile.size());
    std::shared_ptr<tovi::CToviThread> worker;
    const auto start = std::chrono::steady_clock::now();
    // ffmpeg listens a moment after it starts; a worker that came too early fails and is made again.
    while (std::chrono::steady_clock::now() - start < 30s) {
        // The first pass makes a worker because the pointer is null. Later passes replace it only
        // if it ended with nothing drawn; after a single drawn picture an ended worker means the
        // stream is over, and ffmpeg would not serve a second client. Replacements share the
        // surface, so its count stays valid.
        if (!worker || (worker->IsEnded() && surface->PicturesDrawn(tile) == 0)) {
            worker = tovi::CToviThread::Create(
                &viewer, surface, QString::fromStdString(url), {}, {}, 1, tile, env);
            worker->Start();
        }
        if (worker->IsEnded() && surface->PicturesDrawn(tile) > 0)
            break;
        std::this_thread::sleep_for(20ms);
    }
    worker->m_bStop = true;
    tovi::WorkerOwner::Instance().EndAll();
    tovi::HttpClientProbe::ResetAbort();
    // The wait comes after EndAll, so ffmpeg is no longer held up by a worker still reading from
    // it.
    tovi::test::WaitOrKill(ffmpeg, 10s);
    std::printf("%-28s %8llu drawn of %d sent\n", "ffmpeg 1080p 25 fps",
        static_cast<unsigned long long>(surface->PicturesDrawn(tile)), kFrames);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while the application object is constructed, so it must be set first;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovi::test::TempDir dir;
    const auto temp
        = tovi::MakePrivateFolder(QString::fromStdString(dir.Path().string()), QStringLiteral("tmp"));
    if (!temp)
        return 1;
    const tovi::test::Bytes jpeg = tovi::test::EncodeTestJpeg(640, 480);
    const std::string picture(jpeg.begin(), jpeg.end());
    // The worker logs in with "wrong" while this camera accepts only "right", so no request gets a
    // picture.
    Measure(
        "401 (wrong password)",
        [](TestCameraServer& c) { c.RequireAuth(tovi::test::AuthScheme::Basic, "admin", "right"); }, *temp);
    Measure(
        "404 error page",
        [](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Status(404, "<html>no</html>")); },
        *temp);
    Measure(
        "picture, no cap (60 Hz)",
        [&](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Ok(picture)); }, *temp);
    // A worker that keeps to the cap sends about 25 requests in the 5 s window.
    Measure(
        "picture, cap 5/s", [&](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Ok(picture)); },
        *temp, 5);
    std::vector<std::string> hd;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const tovi::test::Bytes bytes = tovi::test::EncodeTestJpeg(1920, 1080, seed);
        hd.emplace_back(bytes.begin(), bytes.end());
    }
    // Both runs send the same pictures at the same pace, so the deviation is the only difference
    // between their figures.
    MeasureStream("MJPEG 1080p 25 fps, lengths", tovi::test::StreamDeviation::Standard, hd, *temp);
    MeasureStream("MJPEG 1080p 25 fps, none", tovi::test::StreamDeviation::NoLength, hd, *temp);
    MeasureFfmpeg(*temp, dir.Path().string() + "/ffmpeg.log");
    return 0;
}
