/*
 * The constructor starts Xvfb and blocks until it reports its display number through a pipe; the
 * destructor ends the process. Each early return leaves the pid at -1 and the name empty, so
 * Running() tells whether Name() can be used.
 */
#include "bench/support/XvfbDisplay.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tovi::bench {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr int kStartWaitMs = 10000;

// Blocks until the process has exited, so that no zombie is left behind.
void EndChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

bool XvfbDisplay::Available()
{
    return ::access(kXvfb, X_OK) == 0;
}

XvfbDisplay::XvfbDisplay(QSize screen)
{
    int fds[2];
    if (!Available() || ::pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The write end stays open in Xvfb alone, as a new descriptor (dup2 to another number
    // clears close-on-exec); Xvfb writes the display number it took there once it accepts
    // connections.
    const int childFd = std::max(fds[0], fds[1]) + 1;
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    std::vector<std::string> args = {
        kXvfb, "-displayfd", std::to_string(childFd), "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, kXvfb, &actions, nullptr, argv.data(), environ);
    // The parent's write end must close before the read loop: while it is open, an Xvfb that dies
    // early gives no end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The 10 s limit starts afresh for each byte; "99" and a newline give ":99".
    while (::poll(&wait, 1, kStartWaitMs) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // Without a digit the child is reaped here, because the destructor only ends a pid stored in
    // m_pid.
    if (number.empty()) {
        EndChild(pid);
        return;
    }
    m_pid = pid;
    m_name = QStringLiteral(":") + QString::fromStdString(number);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0)
        EndChild(m_pid);
}

} // namespace tovi::bench
