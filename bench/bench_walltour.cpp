// The wall's tour: the viewer on a group of 48 cameras (1920x1080 pictures from a camera server
// on loopback) in a 4x4 grid on a 1920x1080 window, in this process, touring its three pages.
// Per page change: the time from the move to the moment every tile of the new page has drawn
// its first picture (the page is shown then), and how many requests the old page's cameras got
// from then until the next change (goal: none).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bench/support/MemoryTempFolder.h"
#include "platform/system/ExtensionSettings.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"
#include "viewer/CViewerDlg.h"

using namespace tovi;

namespace {

constexpr int kCameras = 48; // three pages, so the page that went does not come straight back
constexpr int kChanges = 4;

std::string PathOf(int i)
{
    return "/c" + std::to_string(i) + ".jpg";
}

std::map<std::string, int> RequestsByPath(const test::TestCameraServer& server)
{
    std::map<std::string, int> counts;
    for (const test::RecordedRequest& request : server.Requests())
        ++counts[request.target];
    return counts;
}

void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int dwell = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    test::TestCameraServer server;
    CameraTable cameras;
    cameras.Append(CameraRecord::Group(u"Wall"));
    std::vector<std::int32_t> group;
    for (int i = 0; i < kCameras; ++i) {
        server.Serve(PathOf(i), test::ScriptedAnswer::Ok([&] {
            const test::Bytes jpeg = test::EncodeTestJpeg(1920, 1080, static_cast<unsigned>(i + 1), 85, 3);
            return std::string(jpeg.begin(), jpeg.end());
        }()));
        cameras.Append(CameraRecord::Camera(QStringLiteral("C%1").arg(i).toStdU16String(),
            QString::fromStdString(server.Address()).toStdU16String(),
            QString::fromStdString(PathOf(i).substr(1)).toStdU16String(), u"", u""));
        group.push_back(1 + i);
    }
    test::TempDir program;
    std::int32_t current = 1;
    std::array<std::int32_t, 3> layout{1, 1, 1};
    const ViewerOwner owner{cameras, current, layout, QString::fromStdString(program.Folder())};
    ViewerEnvironment env;
    const bench::MemoryTempFolder temp;
    if (temp.Path())
        env.capture.tempFolder = [folder = *temp.Path()] { return std::optional<QString>(folder); };
    ExtensionSettings settings; // in memory: the run remembers nothing
    env.place = &settings;
    CViewerDlg viewer(owner, nullptr, env);
    viewer.ShowWall({WallGroup{QStringLiteral("Wall"), group}}, WallShape::Grid, dwell);
    viewer.setWindowState(Qt::WindowNoState);
    viewer.resize(1920, 1080 + 40);
    viewer.show();

    int page = CViewerDlgProbe::Wall(viewer).Page();
    QElapsedTimer clock;
    clock.start();
    std::map<std::string, int> atChange;
    std::vector<int> oldPage;
    for (int change = 0; change <= kChanges;) {
        Spin(1);
        if (CViewerDlgProbe::Wall(viewer).Page() == page)
            continue;
        const std::map<std::string, int> before = RequestsByPath(server);
        int asked = 0;
        for (const int i : oldPage) {
            asked += before.count(PathOf(i)) ? before.at(PathOf(i)) : 0;
            asked -= atChange.count(PathOf(i)) ? atChange.at(PathOf(i)) : 0;
        }
        const qint64 moved = clock.nsecsElapsed();
        while (CViewerDlgProbe::IsPagePending(viewer))
            Spin(1);
        const double ms = double(clock.nsecsElapsed() - moved) / 1e6;
        atChange = RequestsByPath(server);
        // The page that just went: its requests until the next change are counted then.
        oldPage.clear();
        for (int i = 0; i < 16; ++i)
            oldPage.push_back(page * 16 + i);
        if (change > 0)
            std::printf(
                "wall 4x4 tour %ds: page change %.0f ms to every tile's first picture; requests to the old "
                "page after the change %d\n",
                dwell, ms, asked);
        page = CViewerDlgProbe::Wall(viewer).Page();
        ++change;
    }
    viewer.done(0);
    return 0;
}
