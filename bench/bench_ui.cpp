// The viewer under load: three workers at full speed against loopback cameras in the 2+1
// layout, while the UI thread's timer lateness is sampled; then the resident size of one tile's
// worker after 1,000 and 10,000 frames. Prints figures; the goals are p99 lateness under 20 ms
// and no growth of the resident size.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include "capture/CToviThread.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"
#include "tests/viewer/ViewerFixture.h"
#include "viewer/CViewerDlg.h"

using namespace tovi;
using namespace tovi::test;

namespace {

constexpr int kPictures = 8; // served in turn, so every frame is decoded and drawn
constexpr int kLoadSeconds = 5;
constexpr int kTickMs = 10;

/// A loopback camera that serves its pictures in turn.
class RotatingCamera {
public:
    explicit RotatingCamera(int seed, QSize size)
    {
        for (int i = 0; i < kPictures; ++i) {
            const Bytes jpeg
                = EncodeTestJpeg(size.width(), size.height(), static_cast<unsigned>(seed * 100 + i));
            m_pictures.emplace_back(jpeg.begin(), jpeg.end());
        }
        m_server.SetHandler([this](const RecordedRequest&) {
            const auto n = m_served.fetch_add(1);
            return ScriptedAnswer::Ok(m_pictures[n % m_pictures.size()]);
        });
    }
    std::string Address() const { return m_server.Address(); }
    std::size_t Served() const { return m_served.load(); }
    /// The server records every request; dropping the records keeps its memory out of the figures.
    void ForgetRequests() { m_server.ClearRequests(); }

private:
    std::vector<std::string> m_pictures;
    std::atomic<std::size_t> m_served{0};
    TestCameraServer m_server;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

/// Runs the UI thread's own event loop for ms, as the program runs it.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The viewer of a world, at a fixed window size, with a short stop wait.
std::unique_ptr<CViewerDlg> Open(ViewerWorld& world, QSize size)
{
    return OpenViewer(world, world.Env(100), size);
}

void LayoutUnderLoad(QSize window, QSize picture)
{
    ViewerWorld world;
    world.layout = {0, 1, 2};
    std::vector<std::unique_ptr<RotatingCamera>> cameras;
    for (int i = 0; i < 3; ++i) {
        cameras.push_back(std::make_unique<RotatingCamera>(i + 1, picture));
        world.cameras.Append(CameraRecord::Camera(u"C" + std::u16string(1, static_cast<char16_t>(u'1' + i)),
            QString::fromStdString(cameras.back()->Address()).toStdU16String(), u"snap.jpg", u"", u""));
    }
    auto viewer = Open(world, window);
    viewer->RunCommand(kCmdLayout21);
    const QString label = QStringLiteral("%1x%2 x3 in %3x%4")
                              .arg(picture.width())
                              .arg(picture.height())
                              .arg(window.width())
                              .arg(window.height());

    std::vector<std::size_t> before;
    for (const auto& c : cameras)
        before.push_back(c->Served());
    std::vector<double> lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - kTickMs));
        last = now;
    });
    tick.start();
    RunEventLoopFor(kLoadSeconds * 1000);
    tick.stop();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    std::printf(
        "ui 2+1 %s: timer lateness p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu ticks, goal p99 < 20 ms)\n",
        qPrintable(label), Percentile(lateness, 0.5), Percentile(lateness, 0.99), Percentile(lateness, 1.0),
        lateness.size());
    const char* names[3] = {"top left", "top right", "bottom"};
    for (int i = 0; i < 3; ++i) {
        std::printf("ui 2+1 %s tile %d (%s): %.1f fps\n", qPrintable(label), i + 2, names[i],
            static_cast<double>(
                cameras[static_cast<std::size_t>(i)]->Served() - before[static_cast<std::size_t>(i)])
                / seconds);
    }
    viewer->done(0);
}

void MemoryOfOneTile()
{
    ViewerWorld world;
    RotatingCamera camera(7, QSize(640, 480));
    world.cameras.Append(CameraRecord::Camera(
        u"M", QString::fromStdString(camera.Address()).toStdU16String(), u"snap.jpg", u"", u""));
    auto viewer = Open(world, {800, 600});
    const auto runTo = [&](std::size_t frames) {
        WaitFor(
            [&] {
                camera.ForgetRequests();
                return camera.Served() >= frames;
            },
            std::chrono::minutes(10));
        camera.ForgetRequests();
        return ResidentMiB();
    };
    const double at1000 = runTo(1000);
    const std::size_t reached1000 = camera.Served();
    const double at10000 = runTo(10000);
    std::printf("ui single view memory: resident %.1f MiB after %zu frames, %.1f MiB after %zu frames "
                "(growth %.1f MiB, goal none)\n",
        at1000, reached1000, at10000, camera.Served(), at10000 - at1000);
    viewer->done(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LayoutUnderLoad({1024, 768}, {640, 480});
    LayoutUnderLoad({1920, 1080}, {1920, 1080});
    MemoryOfOneTile();
    return 0;
}
