/*
 * Runs openbox as a child for the lifetime of one object, polling the display through
 * HasWindowManager before the child counts as running and ending it in the destructor.
 */
#include "tests/support/WindowManager.h"

#include <chrono>
#include <csignal>
#include <unistd.h>

#include "tests/support/SpawnLogged.h"
#include "tests/support/XDisplay.h"

namespace tovi::test {
namespace {

constexpr const char* kOpenbox = "/usr/bin/openbox";
constexpr auto kStartWait = std::chrono::seconds(20);

} // namespace

WindowManager::WindowManager(const std::string& display, const std::string& logFile)
{
    if (!Available())
        return;
    const pid_t pid = SpawnLogged(kOpenbox, {kOpenbox, "--sm-disable"}, {"DISPLAY=" + display}, logFile);
    if (pid < 0)
        return;
    // The pid is kept only after the manager has announced itself, so Running() also means ready
    // and the destructor skips a failed start.
    if (WaitUntilReady(pid, kStartWait, [&display] { return HasWindowManager(display); }))
        m_pid = pid;
}

WindowManager::~WindowManager()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    WaitOrKill(m_pid, std::chrono::seconds(5));
}

bool WindowManager::Available()
{
    return ::access(kOpenbox, X_OK) == 0;
}

} // namespace tovi::test
