// The program left running as a wall, as users run it: a copy of build/bin/tovi with its own
// folder, `--group ... --fullscreen --screen 1 --reconnect` as the README starts a wall, under
// Xvfb with a window manager, on a 4x4 group of real loopback cameras, most of them hostile. What
// each tile shows is read from the X server's screen, what each camera was asked is counted at
// its server, and the program's resident size is sampled from /proc while it runs. Half-way F11
// leaves full screen and, a few seconds later, goes back: the manager places the window each
// time, and no tile may restart.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/HostileWall.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XDisplay.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "viewer/ViewerLayout.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr auto kRun = 60s;
// Where the resident size is compared: after the start has settled, and at the end.
constexpr int kSettledFrom = 15;
constexpr int kSettledTo = 25;
constexpr int kEndSeconds = 10;
// F11 out of full screen and back in.
constexpr int kLeaveFullScreenAt = 30;
constexpr int kBackToFullScreenAt = 34;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Describe(const test::WallCamera& camera, double seconds)
{
    char text[200];
    std::snprintf(text, sizeof text, "%-20s %6zu requests (%.1f/s), %d connections%s", camera.kind.c_str(),
        camera.requests, static_cast<double>(camera.requests) / seconds, camera.connections,
        camera.counted
            ? ""
            : (camera.streamOpen ? ", ffmpeg's one stream still open" : ", ffmpeg's stream ended"));
    return text;
}

TEST(Wall, SixteenCamerasUnderAWindowManagerForAMinute)
{
    ASSERT_TRUE(test::XvfbServer::Available()) << "scripts/setup installs xvfb";
    ASSERT_TRUE(test::WindowManager::Available()) << "scripts/setup installs openbox";
    test::TempDir logs;
    test::XvfbServer xvfb(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(xvfb.Running());
    test::WindowManager manager(xvfb.Display(), (logs / "openbox.log").string());
    if (!manager.Running()) {
        std::ifstream said(logs / "openbox.log");
        FAIL() << "openbox did not start on " << xvfb.Display() << ": "
               << std::string(std::istreambuf_iterator<char>(said), {});
    }

    test::HostileWall wall;
    ASSERT_EQ(wall.Problem(), "");
    const pid_t pid = wall.Start(xvfb.Display(), {"--fullscreen", "--screen", "1", "--reconnect"});
    ASSERT_GT(pid, 0);

    // The resident size once a second; the screen and the counts just before the end.
    std::vector<double> resident;
    const auto start = wall.Started();
    for (int second = 1; Clock::now() < start + kRun - 3s; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        resident.push_back(test::ResidentMiB(pid));
        if (second == kLeaveFullScreenAt || second == kBackToFullScreenAt) {
            EXPECT_TRUE(test::PressKey(xvfb.Display(), "F11")) << "scripts/setup installs xdotool";
        }
    }
    const std::optional<test::ScreenPixels> screen = test::GrabScreen(xvfb.Display());
    const std::vector<test::WindowBox> windows = test::TopLevelWindows(xvfb.Display());
    const std::vector<test::WallCamera> cameras = wall.Cameras();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int exitCode = wall.Stop();
    const std::string log = wall.Log();

    EXPECT_EQ(exitCode, 0) << log;
    ASSERT_TRUE(screen) << "no screenshot of " << xvfb.Display();
    ASSERT_EQ(cameras.size(), 16u);

    // The viewer fills the screen, as --fullscreen asks, whatever the manager does.
    const auto viewer = std::max_element(
        windows.begin(), windows.end(), [](const test::WindowBox& a, const test::WindowBox& b) {
            return a.width * a.height < b.width * b.height;
        });
    ASSERT_NE(viewer, windows.end()) << "no window on the screen";
    EXPECT_EQ(viewer->x, 0);
    EXPECT_EQ(viewer->y, 0);
    EXPECT_EQ(viewer->width, kScreenWidth);
    EXPECT_EQ(viewer->height, kScreenHeight);

    // Each tile's picture or banner, in pixels; a screen that fails is kept beside the test.
    // The marks sit 3 to 10 pixels into each tile; the first column's tell the rows apart.
    const int tileHeight = test::TileHeight(*screen, viewer->x + 6, test::HostileWall::kSide);
    if (tileHeight == 0)
        test::WritePpm(*screen, "WallTest-screen.ppm");
    ASSERT_GT(tileHeight, kScreenHeight / test::HostileWall::kSide * 4 / 5)
        << "no status mark in a tile's corner (the screen is in WallTest-screen.ppm)";
    const int areaHeight = tileHeight * test::HostileWall::kSide;
    std::vector<std::int32_t> records(cameras.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<std::int32_t>(i);
    const TileLayout layout = GridLayout(QSize(viewer->width, areaHeight), records);
    ASSERT_EQ(layout.tiles.size(), cameras.size());
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const QRect rect = layout.tiles[i].rect;
        const test::TileBox tile{viewer->x + rect.x(), viewer->y + rect.y(), rect.width(), rect.height()};
        const std::string wrong = test::CheckTile(*screen, tile, cameras[i]);
        EXPECT_EQ(wrong, "") << "tile " << i + 1 << ", " << cameras[i].kind;
        if (!wrong.empty() && test::WritePpm(*screen, "WallTest-screen.ppm"))
            std::printf("the screen is in WallTest-screen.ppm\n");
    }

    // What each camera was asked: a broken one is not hammered, a good one is paced by the
    // screen, a stream is opened once.
    std::string table;
    for (const test::WallCamera& camera : cameras)
        table += Describe(camera, seconds) + "\n";
    for (const test::WallCamera& camera : cameras) {
        SCOPED_TRACE(camera.kind);
        if (camera.counted) {
            EXPECT_LE(static_cast<double>(camera.requests), camera.mostPerSecond * seconds) << table;
            EXPECT_GE(camera.requests, camera.leastRequests) << table;
        }
        if (camera.comesBack) {
            EXPECT_GE(camera.backAfter, 0) << "no picture asked for since it was ready\n" << table;
            EXPECT_LE(camera.backAfter, test::HostileWall::kBackWithinSeconds)
                << "asked again only after " << camera.backAfter << " s";
        }
        if (camera.stream) {
            EXPECT_EQ(camera.connections, 1) << "the stream was reopened after the opening\n" << table;
            EXPECT_TRUE(camera.counted || camera.streamOpen) << "ffmpeg's one connection was closed\n"
                                                             << table;
        }
    }

    // The resident size stays flat once the wall runs.
    ASSERT_GE(resident.size(), static_cast<std::size_t>(kSettledTo + kEndSeconds));
    const double settled
        = Median(std::vector<double>(resident.begin() + kSettledFrom, resident.begin() + kSettledTo));
    const double end = Median(std::vector<double>(resident.end() - kEndSeconds, resident.end()));
    EXPECT_GT(settled, 0);
    EXPECT_LE(end, settled * 1.1 + 8)
        << "VmRSS " << settled << " MiB at " << kSettledFrom << "-" << kSettledTo << " s, " << end
        << " MiB in the last " << kEndSeconds << " s";
    std::printf("%s", table.c_str());
}

} // namespace
} // namespace tovi
