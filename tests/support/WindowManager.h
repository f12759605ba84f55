#pragma once

#include <string>
#include <sys/types.h>

namespace tovi::test {

/// Debian's openbox managing an X display, as a child process with its output in a file: what
/// a user's desktop does to a window (frames, maximize, full screen) that a bare Xvfb does not.
/// The destructor stops it and waits for it.
class WindowManager final {
public:
    /// display ":N"; waits (bounded) until the manager has announced itself on the root.
    WindowManager(const std::string& display, const std::string& logFile);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    static bool Available();
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

} // namespace tovi::test
