// bench_wall [--seconds N]: the wall test's wall run for longer (300 s unless told): the program,
// `--group ... --fullscreen` with reconnect on, under Xvfb with openbox, on the sixteen cameras
// of HostileWall. Prints each camera's requests a second and connections as its server counted
// them, the program's CPU a second (all threads, user and system) and its resident size at the
// start and the end, and what each tile showed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QSize>

#include "tests/support/HostileWall.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XDisplay.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "viewer/ViewerLayout.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace test = tovi::test;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWarmUpSeconds = 10;

// CPU seconds of a process so far, every thread, user and system (from /proc).
double CpuSeconds(pid_t pid)
{
    // If the process is gone the file reads as empty, no parenthesis is found below and the result
    // is 0.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // last closing one marks where the fields can safely be split on blanks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // Numbering follows proc(5): the first field after the name is field 3, and 14 and 15 are user
    // and system time.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    // Both times are in clock ticks: at 100 ticks a second, 250 user and 50 system ticks give 3.0
    // s.
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

const char* Shows(test::TileShows shows)
{
    switch (shows) {
    case test::TileShows::Picture:
        return "picture";
    case test::TileShows::Banner:
        return "banner";
    case test::TileShows::PictureUnderBanner:
        return "picture under banner";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 300;
    for (int i = 1; i < argc; ++i) {
        // A last argument of --seconds without a value is ignored, as are unknown arguments; a
        // value that is not a number becomes 0 and ends in the usage line below.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
    }
    // The run length includes the warm-up, so this leaves at least ten seconds to measure.
    if (seconds < kWarmUpSeconds + 10) {
        std::printf("usage: bench_wall [--seconds N], N at least %d\n", kWarmUpSeconds + 10);
        return 2;
    }
    if (!test::XvfbServer::Available() || !test::WindowManager::Available()) {
        std::printf("Xvfb or openbox is not installed (scripts/setup)\n");
        return 1;
    }
    // Declared first so that it is destroyed last: openbox logs into this folder and needs the X
    // server, and the wall goes before all of them.
    test::TempDir logs;
    test::XvfbServer xvfb(kWidth, kHeight);
    test::WindowManager manager(xvfb.Display(), (logs / "openbox.log").string());
    test::HostileWall wall;
    if (!xvfb.Running() || !manager.Running() || !wall.Problem().empty()) {
        std::printf("no wall: %s%s%s\n", xvfb.Running() ? "" : "Xvfb did not start; ",
            manager.Running() ? "" : "openbox did not start; ", wall.Problem().c_str());
        return 1;
    }
    const pid_t pid = wall.Start(xvfb.Display(), {"--fullscreen", "--screen", "1", "--reconnect"});
    if (pid <= 0) {
        std::printf("the program did not start\n");
        return 1;
    }
    std::printf("wall 4x4 on Xvfb %dx%d with openbox, --fullscreen --screen 1 --reconnect, %d s (the first "
                "%d s left out of "
                "the rates); %u cores\n",
        kWidth, kHeight, seconds, kWarmUpSeconds, std::thread::hardware_concurrency());
    // Into a pipe or file stdout is buffered in blocks, so without this the heading would not
    // appear until the run is over.
    std::fflush(stdout);

    // Both sleeps count from this one moment, so time spent on the first readings does not
    // lengthen the run: 300 s means about 290 s measured.
    const auto start = wall.Started();
    std::this_thread::sleep_until(start + std::chrono::seconds(kWarmUpSeconds));
    const std::vector<test::WallCamera> before = wall.Cameras();
    const double cpuBefore = CpuSeconds(pid);
    const double rssBefore = test::ResidentMiB(pid);
    const auto measured = Clock::now();
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    // Read in the same order as at the start, so that each difference covers nearly the same
    // stretch of time.
    const std::vector<test::WallCamera> after = wall.Cameras();
    const double cpuAfter = CpuSeconds(pid);
    const double rssAfter = test::ResidentMiB(pid);
    // The rates divide by the time that really passed, and the span is closed before the
    // screenshot so that its cost stays out.
    const double span = std::chrono::duration<double>(Clock::now() - measured).count();
    const std::optional<test::ScreenPixels> screen = test::GrabScreen(xvfb.Display());

    // This text stays if the screen could not be grabbed or no tile height was found.
    std::vector<std::string> verdicts(after.size(), "no screenshot");
    if (screen) {
        const int tileHeight = test::TileHeight(*screen, 6, test::HostileWall::kSide);
        std::vector<std::int32_t> records;
        for (std::size_t i = 0; i < after.size(); ++i)
            records.push_back(static_cast<std::int32_t>(i));
        // The expected rectangles come from the viewer's layout code, with camera indexes as
        // records, so tile i is checked against camera i.
        const tovi::TileLayout layout
            = tovi::GridLayout(QSize(kWidth, tileHeight * test::HostileWall::kSide), records);
        for (std::size_t i = 0; i < after.size() && tileHeight > 0; ++i) {
            const QRect r = layout.tiles[i].rect;
            const std::string wrong
                = test::CheckTile(*screen, {r.x(), r.y(), r.width(), r.height()}, after[i]);
            verdicts[i] = wrong.empty() ? std::string("as it should: ") + Shows(after[i].shows) : wrong;
        }
    }
    // Stopped only now, since the CPU time, resident size and screenshot all need the program
    // running.
    const int exitCode = wall.Stop();

    std::printf(
        "%-16s %12s %11s %9s  %s\n", "camera", "requests/s", "(at most)", "connects", "tile at the end");
    for (std::size_t i = 0; i < after.size(); ++i) {
        // With 20 requests before, 310 after and a span of 290 s this is 1.00; it is printed only
        // for cameras whose requests are counted.
        const double rate = static_cast<double>(after[i].requests - before[i].requests) / span;
        char requests[32];
        if (after[i].counted)
            std::snprintf(requests, sizeof requests, "%.2f", rate);
        else
            std::snprintf(
                requests, sizeof requests, "%s", after[i].streamOpen ? "stream open" : "stream ended");
        char back[48] = "";
        if (after[i].comesBack)
            std::snprintf(back, sizeof back, "; a picture %.1f s after ready", after[i].backAfter);
        std::printf("%-16s %12s %11.2f %9d  %s%s\n", after[i].kind.c_str(), requests, after[i].mostPerSecond,
            after[i].connections, verdicts[i].c_str(), back);
    }
    // CPU sums all threads, so the share can pass 100%; 58 s used over 290 s prints as 0.200 s a
    // second and 20%.
    std::printf("program CPU %.3f s a second (%.0f%% of one core) over %.0f s; VmRSS %.1f MiB at %d s, %.1f "
                "MiB at the "
                "end; exit %d\n",
        (cpuAfter - cpuBefore) / span, 100 * (cpuAfter - cpuBefore) / span, span, rssBefore, kWarmUpSeconds,
        rssAfter, exitCode);
    // Wrong tiles and the program's exit code are only printed; they do not change this result.
    return 0;
}
