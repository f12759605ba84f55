#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovi::test {

/// Debian's Xvfb as a child process: a bare X server (no window manager) on a free display
/// number with one screen of the given size (or several X screens of that size, ":N.0", ":N.1",
/// which Qt takes as that many screens), local connections only. The destructor stops it and
/// waits for it.
class XvfbServer final {
public:
    explicit XvfbServer(int width = 1024, int height = 768, int screens = 1);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Available();

    bool Running() const { return m_pid > 0; }
    /// ":N"
    std::string Display() const;
    /// The server's process (a benchmark adds its CPU time to the client's).
    pid_t Pid() const { return m_pid; }

    /// Runs program with args on this server (QT_QPA_PLATFORM=xcb, DISPLAY set) and waits for it;
    /// returns its exit status (-1 when it could not be started or was killed) and fills output.
    int Run(const std::filesystem::path& program, const std::vector<std::string>& args,
        std::string& output) const;
    /// What a child needs in its environment to run on this server (for RunChildHalf).
    std::vector<std::string> Environment() const;

private:
    bool Start(int display, int width, int height, int screens);

    pid_t m_pid = -1;
    int m_nDisplay = -1;
};

} // namespace tovi::test
