// Requests a second that one tile's worker sends to cameras that give no picture (a wrong
// password, an error page, a redirect loop) and to a camera with a frame-rate cap. Prints figures;
// asserts nothing.

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace {

using namespace std::chrono_literals;
using tovi::test::ScriptedAnswer;
using tovi::test::TestCameraServer;

// Both the length of the sleep and the divisor of the rate, so the two stay in step when it
// changes.
constexpr auto kWindow = 5s;

// Runs one case from a fresh camera to a stopped worker. A negative frameCap leaves the setting
// untouched; zero or more is written before the worker is created and removed at the end, so it
// does not reach the next case.
void Measure(const char* name, const std::function<void(TestCameraServer&)>& script, const QString& temp,
    int frameCap = -1)
{
    TestCameraServer camera;
    // The camera gets its answers before the worker exists, so no request can meet an unscripted
    // server.
    script(camera);
    tovi::CaptureEnvironment env;
    env.tempFolder = [temp] { return std::optional<QString>(temp); };
    if (frameCap >= 0)
        tovi::Extension().SetValue(QStringLiteral("View/FrameCap"), frameCap);
    QWidget viewer;
    auto surface = std::make_shared<tovi::DrawingSurface>(QSize(640, 480));
    // The password is the same in all cases, but it matters only where the script demands another
    // one.
    auto worker = tovi::CToviThread::Create(&viewer, surface, QString::fromStdString(camera.Url("/snap.jpg")),
        QStringLiteral("admin"), QStringLiteral("wrong"), 1, QRect(0, 0, 640, 480), env);
    worker->Start();
    // This blocks the main thread, so events posted to the viewer wait and the worker runs without
    // a GUI loop answering it.
    std::this_thread::sleep_for(kWindow);
    // The worker is told to stop and is ended here, while the camera, viewer and surface it was
    // given still exist; they are locals of this function.
    worker->m_bStop = true;
    tovi::WorkerOwner::Instance().EndAll();
    tovi::HttpClientProbe::ResetAbort();
    // Counted after the worker has ended but divided by the nominal window: 25 requests print as
    // 5.0 a second.
    const double perSecond
        = static_cast<double>(camera.RequestCount()) / std::chrono::duration<double>(kWindow).count();
    std::printf("%-28s %8.1f requests/s (%zu in %lld s)\n", name, perSecond, camera.RequestCount(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kWindow).count()));
    if (frameCap >= 0)
        tovi::Extension().Remove(QStringLiteral("View/FrameCap"));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tovi::test::TempDir dir;
    const auto temp
        = tovi::MakePrivateFolder(QString::fromStdString(dir.Path().string()), QStringLiteral("tmp"));
    if (!temp)
        return 1;
    const tovi::test::Bytes jpeg = tovi::test::EncodeTestJpeg(640, 480);
    const std::string picture(jpeg.begin(), jpeg.end());
    Measure(
        "401 (wrong password)",
        [](TestCameraServer& c) { c.RequireAuth(tovi::test::AuthScheme::Basic, "admin", "right"); }, *temp);
    Measure(
        "404 error page",
        [](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Status(404, "<html>no</html>")); },
        *temp);
    Measure(
        "picture, no cap", [&](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Ok(picture)); },
        *temp);
    // Same script as the case before, so the cap alone explains the difference between the two
    // rates.
    Measure(
        "picture, cap 5/s", [&](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Ok(picture)); },
        *temp, 5);
    return 0;
}
