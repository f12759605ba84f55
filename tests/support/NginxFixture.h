#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include "tests/support/store/TempDir.h"

namespace tovi::test {

/// A port on 127.0.0.1 that nothing listens on just now.
std::uint16_t FreeLoopbackPort();

/// Debian's nginx serving a folder on 127.0.0.1 at a free port, as a child process (not a
/// daemon) with its configuration, logs and temporary files in a folder of its own. Everything
/// under /private/ asks for Basic authentication (password stored as a crypt hash). Works as
/// root and as a normal user. The destructor stops nginx and waits for it.
class NginxFixture final {
public:
    /// Lines added to the configuration: `http` inside the http block, `server` inside the
    /// server block (benchmarks add maps and locations of their own).
    struct Extra {
        std::string http;
        std::string server;
        std::string listen; ///< after the listen address, e.g. " ssl"
    };

    NginxFixture(std::filesystem::path root, std::string user = "admin", std::string password = "secret",
        Extra extra = {});
    NginxFixture(std::filesystem::path root, Extra extra)
        : NginxFixture(std::move(root), "admin", "secret", std::move(extra))
    {
    }
    ~NginxFixture();
    NginxFixture(const NginxFixture&) = delete;
    NginxFixture& operator=(const NginxFixture&) = delete;

    static bool Available();

    bool Running() const { return m_pid > 0; }
    std::uint16_t Port() const { return m_port; }
    /// "127.0.0.1:port"
    std::string Address() const;
    /// "http://127.0.0.1:port" + path
    std::string Url(std::string_view path) const;
    /// What nginx wrote to its error log (for a failing test's message).
    std::string ErrorLog() const;
    /// Requests nginx has logged so far. nginx logs a request only after it has sent the
    /// response, so this waits until the log has stopped growing (at most 2 s).
    std::size_t RequestCount() const;

private:
    bool Start(std::uint16_t port);
    void Stop();
    void WriteConfig(std::uint16_t port) const;

    TempDir m_dir;
    std::filesystem::path m_root;
    Extra m_extra;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

} // namespace tovi::test
