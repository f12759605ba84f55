// Requests in 10 s that one tile's worker sends to a camera whose pictures are whole, cut short,
// cut short and closed with an end marker, cut at a restart marker and closed, or reset in the
// middle of the body; and how many of the cycles the tile drew as pictures. Counted at the camera.
// Prints figures; asserts nothing.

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
#include "platform/system/TempFolder.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace {

using namespace std::chrono_literals;
using tovi::test::Bytes;
using tovi::test::ScriptedAnswer;
using tovi::test::TestCameraServer;

// One worker at a time is run for this long against a camera that gives the same answer to every
// request. The count of requests shows how quickly the worker comes back, and the surface's count
// shows how many answers it accepted as pictures. Both are read after the worker is stopped
// through m_bStop and EndAll. The abort state is then reset, because it is shared with the next
// run.
constexpr auto kWindow = 10s;

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Takes its argument by value, so the caller's bytes stay unclosed and can be measured as a case
// of their own. FF D9 is JPEG's end-of-image marker: the result looks finished at its tail though
// picture data is missing.
Bytes Closed(Bytes bytes)
{
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
}

void Measure(const char* name, const ScriptedAnswer& answer, const QString& temp, bool reconnect)
{
    TestCameraServer camera;
    camera.Serve("/snap.jpg", answer);
    tovi::CaptureEnvironment env;
    env.tempFolder = [temp] { return std::optional<QString>(temp); };
    // The reconnect choice travels in this run's own environment, so nothing has to be restored
    // afterwards.
    env.view = tovi::ViewSettings{reconnect, 0, true};
    QWidget viewer;
    auto surface = std::make_shared<tovi::DrawingSurface>(QSize(640, 480));
    const QRect tile(0, 0, 640, 480);
    auto worker = tovi::CToviThread::Create(
        &viewer, surface, QString::fromStdString(camera.Url("/snap.jpg")), {}, {}, 1, tile, env);
    worker->Start();
    std::this_thread::sleep_for(kWindow);
    worker->m_bStop = true;
    tovi::WorkerOwner::Instance().EndAll();
    tovi::HttpClientProbe::ResetAbort();
    // Comparing the two counts tells the cases apart: many requests with few pictures drawn means
    // that most answers were turned down.
    std::printf("%-36s reconnect %-3s %8zu requests in %lld s, %8llu pictures drawn\n", name,
        reconnect ? "on" : "off", camera.RequestCount(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kWindow).count()),
        static_cast<unsigned long long>(surface->PicturesDrawn(tile)));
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
    const Bytes whole = tovi::test::EncodeTestJpeg(640, 480);
    const Bytes half = tovi::test::TruncatedJpeg(whole, whole.size() / 2);
    const Bytes restart = tovi::test::RestartMarkedJpeg(640, 30);
    ScriptedAnswer reset = ScriptedAnswer::Ok(Text(whole));
    // The break falls at the same byte as in the half picture, but here the connection is reset
    // instead of the answer ending normally.
    reset.resetAfter = whole.size() / 2;
    const struct {
        const char* name;
        ScriptedAnswer answer;
    } cameras[] = {
        {"static good", ScriptedAnswer::Ok(Text(whole))},
        {"cut short (half)", ScriptedAnswer::Ok(Text(half))},
        {"cut short, closed with FF D9", ScriptedAnswer::Ok(Text(Closed(half)))},
        {"restart markers, cut at one, closed",
            ScriptedAnswer::Ok(Text(tovi::test::CutAtRestartMarkerAndClosed(restart, 7)))},
        {"reset mid-body", reset},
    };
    // Two settings times five answers make ten runs of 10 s, so the program takes at least 100
    // seconds. All cases run with reconnect off before any runs with it on.
    for (const bool reconnect : {false, true})
        for (const auto& camera : cameras)
            Measure(camera.name, camera.answer, *temp, reconnect);
    return 0;
}
