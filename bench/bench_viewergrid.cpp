// bench_viewer's grid cases: the viewer opened on a group of 1920x1080 cameras (rotating
// pictures from nginx on loopback) in a 2x2 and a 4x4 grid on a 1920x1080 window, in this
// process. Per case one line: the whole process's CPU per round of frames (one frame of every
// tile) against 1.3x the sum of the tiles' decode limits at their scales, every tile's frame
// rate against the median tile's (goal: within 15%), the resident size (goal at 4x4: 160 MiB)
// and the UI thread's longest stall, as bench_ui samples it (goal: under 16 ms).
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include "bench/meter/ProcessCpu.h"
#include "bench/support/DecodeLimit.h"
#include "bench/support/MemoryTempFolder.h"
#include "bench/support/RotatingSite.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/store/TempDir.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerLayout.h"

using namespace tovi;
using namespace tovi::bench;

namespace {

constexpr QSize kWindow(1920, 1080);
constexpr QSize kPicture(1920, 1080);
constexpr int kWarmUpMs = 2000;
constexpr int kMeasureMs = 5000;
// Interval of the stall timer. It is subtracted from the measured gap between two ticks, so a gap
// of 25 ms counts as a stall of 20 ms.
constexpr int kTickMs = 5;

/// Frames per tile number, counted when a worker's cycle ends with a whole picture in its
/// temporary file; each worker has a folder of its own, so the file in it tells its tile.
struct Tally {
    // The folder of this case. It ends in a slash because the workers' folder names are appended
    // to it as they are.
    QString base;
    // Atomic, so that callbacks running on different threads get different folder numbers, from w1
    // on.
    std::atomic<int> workers{0};
    // Indexed by the tile number itself, not by its place in the grid, so the entries below
    // kTileGridFirst stay at zero.
    std::array<std::atomic<std::uint64_t>, kTileGridFirst + kGridMaxTiles> frames{};
};

// State of one worker thread, set by the tempFolder callback and used by CycleDone. This counts on
// both being called on that worker's own thread.
thread_local QString t_folder;
thread_local int t_tile = 0;
// Stays open from one cycle to the next, so the check counts on the worker rewriting the same file
// in place.
thread_local int t_fd = -1;

// Looks only at the size and at the JPEG start and end markers, FF D8 and FF D9, which is cheap
// enough to do after every cycle. An empty or half-written file gives false. The minimum of 4
// bytes keeps the two reads from overlapping and the tail's offset from going negative.
bool HoldsWholeJpeg(int fd)
{
    struct stat info { };
    unsigned char head[2]{}, tail[2]{};
    return ::fstat(fd, &info) == 0 && info.st_size >= 4 && ::pread(fd, head, 2, 0) == 2
        && ::pread(fd, tail, 2, info.st_size - 2) == 2 && head[0] == 0xFF && head[1] == 0xD8
        && tail[0] == 0xFF && tail[1] == 0xD9;
}

// Counts a frame for the tile this thread works for. The first cycles look for the tile by file
// name: 7Temp.~pg in the worker's folder would mean tile 7. While no such file exists t_tile stays
// 0, nothing is counted and the next cycle searches again; once it is found the loop is skipped.
void CycleDone(Tally& tally)
{
    for (int tile = kTileGridFirst; t_tile == 0 && tile < kTileGridFirst + kGridMaxTiles; ++tile) {
        const QString file = t_folder + QString::number(tile) + QStringLiteral("Temp.~pg");
        if (QFileInfo::exists(file)) {
            t_tile = tile;
            t_fd = ::open(file.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        }
    }
    if (t_tile != 0 && t_fd >= 0 && HoldsWholeJpeg(t_fd))
        ++tally.frames[static_cast<std::size_t>(t_tile)];
}

// Waits by running a nested event loop on the calling thread, so the viewer's painting and the
// timers go on meanwhile. A plain sleep would block the very thread being measured.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Builds the camera table, lets the viewer warm up, takes counters before and after the measured
// window, then times the decode limits and prints the line.
void RunCase(int cameraCount, RotatingSite& site, test::NginxFixture& nginx, const QString& temp)
{
    CameraTable cameras;
    // The group goes in first, so the cameras are numbered from 1 and i serves both as the
    // camera's number in the group and as its picture set.
    cameras.Append(CameraRecord::Group(u"Стена"));
    std::vector<std::int32_t> group;
    for (int i = 1; i <= cameraCount; ++i) {
        site.Pictures(kPicture, i);
        cameras.Append(CameraRecord::Camera(QStringLiteral("Камера %1").arg(i).toStdU16String(),
            QString::fromStdString(nginx.Address()).toStdU16String(),
            QString::fromStdString(RotatingSite::ChangingPath(kPicture, i)).toStdU16String(), u"", u""));
        group.push_back(i);
    }
    std::int32_t current = 1;
    std::array<std::int32_t, 3> layout{1, 1, 1};
    // Shared with the two callbacks below, so the counters live as long as a copy of either
    // callback does.
    auto tally = std::make_shared<Tally>();
    tally->base = temp + QStringLiteral("grid%1/").arg(cameraCount);
    QDir().mkpath(tally->base);
    ViewerEnvironment env;
    env.stopWaitMs = 200;
    env.capture.tempFolder = [tally]() -> std::optional<QString> {
        const QString folder = tally->base + QStringLiteral("w%1/").arg(++tally->workers);
        if (!QDir().mkpath(folder))
            return std::nullopt;
        t_folder = folder;
        // Makes the next cycle on this thread look up its tile afresh in the new folder.
        t_tile = 0;
        return folder;
    };
    env.capture.cycleDone = [tally] { CycleDone(*tally); };

    const QString name = QStringLiteral("viewer grid %1 of %2x%3 in %4x%5")
                             .arg(GridSide(cameraCount) == 2 ? QStringLiteral("2x2") : QStringLiteral("4x4"))
                             .arg(kPicture.width())
                             .arg(kPicture.height())
                             .arg(kWindow.width())
                             .arg(kWindow.height());
    std::vector<double> fps;
    double cpuMsPerRound = 0;
    double limitSum = 0;
    double residentMiB = 0;
    double longestStallMs = 0;
    {
        CViewerDlg viewer(ViewerOwner{cameras, current, layout, tally->base}, nullptr, env);
        viewer.ShowGroup(QStringLiteral("Стена"), group);
        // Clears a maximized or full-screen state, so that the window takes the geometry set next.
        // The tiles' sizes, and with them the decode limits, depend on it.
        viewer.setWindowState(Qt::WindowNoState);
        viewer.setGeometry(QRect(QPoint(0, 0), kWindow));
        viewer.show();
        RunEventLoopFor(kWarmUpMs);
        // Read after the warm-up, when the shown window has had time to lay out its tiles.
        const std::vector<Tile> tiles = CViewerDlgProbe::Tiles(viewer).Layout().tiles;

        // The counters have been running since the viewer opened, so the warm-up's frames are
        // taken off later. Entry i belongs to tiles[i].
        std::vector<std::uint64_t> before;
        for (const Tile& tile : tiles)
            before.push_back(tally->frames[static_cast<std::size_t>(tile.number)].load());
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ProcessCpuSeconds();
        qint64 last = clock.nsecsElapsed();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTickMs);
        // A busy UI thread delivers the tick late, and the lateness beyond the interval is the
        // stall. Only a gap that a tick closes within the measured window is seen.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestStallMs = std::max(longestStallMs, static_cast<double>(now - last) / 1e6 - kTickMs);
            last = now;
        });
        tick.start();
        RunEventLoopFor(kMeasureMs);
        tick.stop();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        // Read while the viewer is still open, so its tiles and buffers are included.
        residentMiB = test::ResidentMiB();

        double frames = 0;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const auto n = static_cast<double>(
                tally->frames[static_cast<std::size_t>(tiles[i].number)].load() - before[i]);
            frames += n;
            fps.push_back(n / seconds);
        }
        // A round is one frame of every tile on average: 500 frames on 4 tiles make 125 rounds,
        // and 2.5 s of CPU then come to 20 ms per round.
        const double rounds = frames / static_cast<double>(tiles.size());
        cpuMsPerRound = rounds > 0 ? cpu * 1000.0 / rounds : 0;
        // CPU time, frames and memory are already taken here, so the decodes timed below add
        // nothing to them.
        viewer.done(0);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            limitSum += FastestCoveringDecode(
                site.Pictures(kPicture, static_cast<int>(i) + 1), TileCover(tiles[i].rect, kPicture))
                            .ms;
    }
    std::vector<double> sorted = fps;
    std::sort(sorted.begin(), sorted.end());
    // With an even number of tiles this is the upper of the two middle rates: the third smallest
    // of 4.
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    double worst = 0;
    for (const double rate : fps)
        worst = std::max(worst, median > 0 ? std::abs(rate - median) / median : 1.0);
    std::printf("%s: %.2f ms CPU per round of %zu frames vs 1.3 x %.2f ms = %.2f ms of decode limits (%s); "
                "tiles %.1f..%.1f fps, median %.1f, farthest %.0f%% off (goal 15%%: %s); %.1f MiB%s; "
                "UI longest stall %.2f ms (goal < 16 ms: %s)\n",
        qPrintable(name), cpuMsPerRound, fps.size(), limitSum, 1.3 * limitSum,
        cpuMsPerRound <= 1.3 * limitSum ? "met" : "missed", sorted.empty() ? 0 : sorted.front(),
        sorted.empty() ? 0 : sorted.back(), median, 100 * worst, worst <= 0.15 ? "met" : "missed",
        residentMiB,
        cameraCount == 16 ? (residentMiB <= 160 ? " (goal 160 MiB: met)" : " (goal 160 MiB: missed)") : "",
        longestStallMs, longestStallMs < 16 ? "met" : "missed");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin as it is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString filter = app.arguments().value(1);
    if (!test::NginxFixture::Available()) {
        std::printf("nginx is not installed\n");
        return 1;
    }
    // Declared before nginx, so the folder is removed only after the server using it is gone.
    test::TempDir siteFolder;
    RotatingSite site(siteFolder.Path());
    test::NginxFixture nginx(siteFolder.Path(), RotatingSite::NginxConfig());
    if (!nginx.Running()) {
        std::printf("nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    MemoryTempFolder temp;
    if (!temp.Path()) {
        std::printf("no private folder under %s\n", qPrintable(temp.Parent()));
        return 1;
    }
    std::printf("platform %s; warm-up %d ms, then %d ms measured; CPU of this whole process; %d cores\n",
        qPrintable(QGuiApplication::platformName()), kWarmUpMs, kMeasureMs, QThread::idealThreadCount());
    for (const int count : {4, 16}) {
        // The filter matches a part of the camera count: "4" runs the 2x2 case, "16" or "1" the
        // 4x4 case, and no argument runs both.
        if (!filter.isEmpty() && !QString::number(count).contains(filter))
            continue;
        RunCase(count, site, nginx, *temp.Path());
    }
    return 0;
}
