// Two walls on two monitors, as the README's two autostart lines start them: two copies of the
// program from one folder, each `--group ... --fullscreen --screen N --reconnect`, on an Xvfb of two screens.
// Each viewer must fill its own screen with its own group's pictures.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/HostileWall.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/XDisplay.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "viewer/ViewerLayout.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Gives every camera its own flat colour, so the middle pixel of a tile tells which camera it
// shows. One camera server and one program folder serve both runs; only the group and the screen
// number on the command line differ. The test polls ScreenShows for both screens, then checks the
// window boxes and ends the runs with SIGTERM. An empty string from ScreenShows means that the
// whole grid is right, and the polling loop stops on that.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Rows and columns of a wall: two by two matches the four colours of each group and the four
// records that ScreenShows lays out. These three must change together.
constexpr int kSide = 2;

// The same group name twice, as UTF-16 for the camera file and as bytes for the command line; the
// two spellings must agree. The colours stand in tile order.
struct Wall {
    std::u16string group;
    std::string groupArg;
    std::vector<std::uint32_t> colours;
};

// What the screen shows in each tile's middle, when every tile shows its camera's colour; empty
// when it does not (yet).
std::string ScreenShows(const std::string& display, int screen, const Wall& wall)
{
    const std::optional<test::ScreenPixels> pixels = test::GrabScreen(display, screen);
    if (!pixels)
        return "no screenshot";
    // The tile height is measured on the screen and the layout computed again from it, not from
    // the screen's height. A measured 370, for example, gives an area of 1024 by 740.
    const int tileHeight = test::TileHeight(*pixels, 6, kSide);
    if (tileHeight == 0)
        return "no grid of " + std::to_string(kSide) + " rows from the top of the screen";
    std::vector<std::int32_t> records{0, 1, 2, 3};
    const TileLayout layout = GridLayout(QSize(pixels->width, tileHeight * kSide), records);
    std::string wrong;
    for (std::size_t i = 0; i < wall.colours.size(); ++i) {
        const QPoint centre = layout.tiles[i].rect.center();
        const std::uint32_t shown = pixels->At(centre.x(), centre.y());
        // The colours have been through JPEG and scaling, so a near match is enough.
        if (!test::NearRgb(shown, wall.colours[i], 24)) {
            char text[80];
            std::snprintf(
                text, sizeof text, "tile %zu #%06X instead of #%06X; ", i + 1, shown, wall.colours[i]);
            wrong += text;
        }
    }
    return wrong;
}

TEST(TwoWalls, EachFillsItsOwnScreen)
{
    ASSERT_TRUE(test::XvfbServer::Available()) << "scripts/setup installs xvfb";
    test::XvfbServer xvfb(kWidth, kHeight, 2);
    ASSERT_TRUE(xvfb.Running());
    test::TempDir dir;
    // Any two of the eight colours differ by at least 64 in some channel, well over the tolerance
    // of 24, so swapped tiles or swapped walls cannot pass.
    const std::vector<Wall> walls{
        {u"Склад", "Склад", {0xE03030, 0x30C040, 0x3050E0, 0xE0C020}},
        {u"Двор", "Двор", {0xC030C0, 0x20C0C0, 0xF08020, 0xF080C0}},
    };
    test::TestCameraServer cameras;
    std::vector<test::FolderGroup> groups;
    for (const Wall& wall : walls) {
        test::FolderGroup group{wall.group, {}};
        for (const std::uint32_t colour : wall.colours) {
            char path[32];
            // The colour names the picture: 0xE03030 is served as /E03030.jpg, and the first six
            // characters also end the camera's name.
            std::snprintf(path, sizeof path, "%06X.jpg", colour);
            const test::Bytes jpeg
                = test::FlatJpeg(colour, test::HostileWall::kPictureWidth, test::HostileWall::kPictureHeight);
            cameras.Serve(
                std::string("/") + path, test::ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end())));
            group.cameras.push_back({u"Камера " + std::u16string(path, path + 6), cameras.Address(), path});
        }
        groups.push_back(group);
    }
    const std::filesystem::path folder = dir / "tovi";
    ASSERT_EQ(test::WriteProgramFolder(folder, groups), "");
    std::filesystem::create_directory(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);

    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        // The program counts screens from 1 and the X server from 0: the first wall is started
        // with --screen 1 and looked for on screen 0.
        pids.push_back(test::StartProgram(folder, xvfb.Display(), dir / "runtime",
            {"--group", walls[i].groupArg, "--fullscreen", "--screen", std::to_string(i + 1), "--reconnect"},
            (dir / ("wall" + std::to_string(i + 1) + ".log")).string()));
        ASSERT_GT(pids.back(), 0);
    }
    // Each screen shows its own group in every tile, within a bounded wait.
    std::vector<std::string> shows(walls.size(), "not looked at");
    const auto deadline = Clock::now() + 30s;
    // Both screens are looked at again in each pass, so the loop ends early only when both are
    // right in the same pass.
    while (Clock::now() < deadline && (!shows[0].empty() || !shows[1].empty())) {
        std::this_thread::sleep_for(200ms);
        for (std::size_t i = 0; i < walls.size(); ++i)
            shows[i] = ScreenShows(xvfb.Display(), static_cast<int>(i), walls[i]);
    }
    for (std::size_t i = 0; i < walls.size(); ++i) {
        EXPECT_EQ(shows[i], "") << "screen " << i + 1;
        // The viewer's window covers its screen exactly.
        bool full = false;
        std::string seen;
        for (const test::WindowBox& box : test::TopLevelWindows(xvfb.Display(), static_cast<int>(i))) {
            // One window with exactly the screen's box is enough; the others are only listed for
            // the failure message.
            full = full || (box.x == 0 && box.y == 0 && box.width == kWidth && box.height == kHeight);
            seen += std::to_string(box.width) + "x" + std::to_string(box.height) + "+" + std::to_string(box.x)
                + "+" + std::to_string(box.y) + " ";
        }
        EXPECT_TRUE(full) << "screen " << i + 1 << " has windows " << seen;
    }
    for (const pid_t pid : pids) {
        ::kill(pid, SIGTERM);
        const int status = test::WaitOrKill(pid, 20s);
        // A run ended by a signal fails the first half; the exit code has a meaning only after a
        // normal exit.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

} // namespace
} // namespace tovi
