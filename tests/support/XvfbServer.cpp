#include "tests/support/XvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/SpawnLogged.h"

namespace tovi::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr auto kStartWait = std::chrono::seconds(20);
constexpr auto kRunLimit = std::chrono::seconds(300);

std::filesystem::path SocketOf(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

std::filesystem::path LockOf(int display)
{
    return "/tmp/.X" + std::to_string(display) + "-lock";
}

bool Taken(int display)
{
    return std::filesystem::exists(SocketOf(display)) || std::filesystem::exists(LockOf(display));
}

// The server that holds the display: the pid its lock file names.
bool Holds(pid_t pid, int display)
{
    std::ifstream lock(LockOf(display));
    long holder = 0;
    return lock >> holder && holder == pid;
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int screens)
{
    // Spread over a range so that parallel tests rarely try the same number first.
    const int first = 300 + static_cast<int>(::getpid() % 500);
    for (int i = 0; i < 50 && m_pid < 0; ++i) {
        const int display = first + i;
        if (!Taken(display))
            Start(display, width, height, screens);
    }
}

XvfbServer::~XvfbServer()
{
    // Without a server m_pid is -1, and kill(-1) would signal every process this user may signal.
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

bool XvfbServer::Start(int display, int width, int height, int screens)
{
    if (!Available())
        return false;
    const std::string name = ":" + std::to_string(display);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args{kXvfb, name, "-nolisten", "tcp"};
    for (int i = 0; i < screens; ++i)
        args.insert(args.end(), {"-screen", std::to_string(i), screen});
    const pid_t pid = SpawnLogged(kXvfb, std::move(args), {}, "/dev/null");
    if (pid < 0)
        return false;
    // A child that ends first found the number taken meanwhile; so did one whose display's lock
    // names another server (a test started beside it won the number).
    const bool ready = WaitUntilReady(pid, kStartWait,
        [pid, display] { return std::filesystem::exists(SocketOf(display)) && Holds(pid, display); });
    if (!ready)
        return false;
    m_pid = pid;
    m_nDisplay = display;
    return true;
}

std::vector<std::string> XvfbServer::Environment() const
{
    return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + Display()};
}

int XvfbServer::Run(
    const std::filesystem::path& program, const std::vector<std::string>& args, std::string& output) const
{
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunLogged(program.string(), std::move(argv), Environment(), output, kRunLimit);
}

} // namespace tovi::test
