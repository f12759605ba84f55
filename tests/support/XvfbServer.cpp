#include "tests/support/XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SpawnLogged.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr auto kStartWait = std::chrono::seconds(20);
constexpr auto kRunLimit = std::chrono::seconds(300);

std::filesystem::path SocketOf(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

bool Taken(int display)
{
    return std::filesystem::exists(SocketOf(display))
        || std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock");
}

} // namespace

XvfbServer::XvfbServer(int width, int height)
{
    // Spread over a range so that parallel tests rarely try the same number first.
    const int first = 300 + static_cast<int>(::getpid() % 500);
    for (int i = 0; i < 50 && m_pid < 0; ++i) {
        const int display = first + i;
        if (!Taken(display))
            Start(display, width, height);
    }
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

bool XvfbServer::Available()
{
    return ::access(kXvfb, X_OK) == 0;
}

std::string XvfbServer::Display() const
{
    return ":" + std::to_string(m_nDisplay);
}

bool XvfbServer::Start(int display, int width, int height)
{
    if (!Available())
        return false;
    const std::string name = ":" + std::to_string(display);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid
        = SpawnLogged(kXvfb, {kXvfb, name, "-nolisten", "tcp", "-screen", "0", screen}, {}, "/dev/null");
    if (pid < 0)
        return false;
    // A child that ends first found the number taken meanwhile.
    if (!WaitUntilReady(pid, kStartWait, [display] { return std::filesystem::exists(SocketOf(display)); }))
        return false;
    m_pid = pid;
    m_nDisplay = display;
    return true;
}

int XvfbServer::Run(
    const std::filesystem::path& program, const std::vector<std::string>& args, std::string& output) const
{
    TempDir dir;
    const std::string outputFile = (dir / "output.txt").string();
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid
        = SpawnLogged(program.string(), argv, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + Display()}, outputFile);
    if (pid < 0)
        return -1;
    // A child that hangs is ended: its test then fails instead of the whole run stopping.
    const int status = WaitOrKill(pid, kRunLimit);
    std::ifstream in(outputFile);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool XvfbServer::RunOwnTest(const std::string& name, std::string& output) const
{
    const int status
        = Run("/proc/self/exe", {"--gtest_also_run_disabled_tests", "--gtest_filter=" + name}, output);
    return status == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
}

} // namespace tovi::test
