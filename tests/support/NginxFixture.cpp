/*
 * Runs nginx as a child process for as long as the fixture object lives. The constructor writes
 * the password file, then Start writes a configuration for a port, spawns nginx and polls that
 * port until it accepts a connection. Only then are the pid and port kept, so Running() and
 * Address() describe a server that has already answered. The configuration, logs and temporary
 * paths are in m_dir, while m_root is only served from. ErrorLog and RequestCount read nginx's own
 * log files back, and the destructor ends the child through Stop.
 */
#include "tests/support/NginxFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <crypt.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/SpawnLogged.h"

namespace tovi::test {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kStopWait = std::chrono::seconds(5);

// Start's readiness check: a completed TCP connection is enough. It is closed without sending an
// HTTP request, and a refused connection just means false, so it can be polled.
bool Accepts(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

std::string HashPassword(const std::string& password)
{
    // The returned hash points into data, so it must be copied into the returned string before
    // data goes out of scope. The $5$ prefix selects SHA-256 crypt, and the fixed salt gives the
    // same hash for the same password.
    crypt_data data{};
    const char* hash = ::crypt_r(password.c_str(), "$5$tovitest$", &data);
    // crypt_r reports failure either as null or as a string starting with an asterisk, which must
    // not end up in the password file.
    if (!hash || hash[0] == '*')
        throw std::runtime_error("nginx fixture: crypt failed");
    return hash;
}

} // namespace

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname. The socket is closed before returning so that nginx can bind the port itself.
// Returns 0 when a call fails, and Start refuses that value.
std::uint16_t FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

NginxFixture::NginxFixture(std::filesystem::path root, std::string user, std::string password, Extra extra)
    : m_root(std::move(root))
    , m_extra(std::move(extra))
{
    {
        std::ofstream htpasswd(m_dir / "htpasswd");
        htpasswd << user << ':' << HashPassword(password) << '\n';
    }
    // The port is free when looked up but may be taken before nginx binds it: try a few.
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt)
        Start(FreeLoopbackPort());
}

NginxFixture::~NginxFixture()
{
    Stop();
}

bool NginxFixture::Available()
{
    return ::access(kNginx, X_OK) == 0;
}

std::string NginxFixture::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string NginxFixture::Url(std::string_view path) const
{
    return "http://" + Address() + std::string(path);
}

std::string NginxFixture::ErrorLog() const
{
    std::ifstream in(m_dir / "error.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t NginxFixture::RequestCount() const
{
    const auto countLines = [this] {
        std::ifstream in(m_dir / "access.log");
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    };
    // Two equal counts 50 ms apart mean the log has settled: readings of 3, 5 and 5 return 5 after
    // about 100 ms. A log that keeps growing ends the wait at the deadline with the latest count.
    // A log that cannot be opened counts as 0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::size_t lines = countLines();
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::size_t again = countLines();
        if (again == lines)
            break;
        lines = again;
    }
    return lines;
}

void NginxFixture::WriteConfig(std::uint16_t port) const
{
    const std::string dir = m_dir.Path().string();
    // Truncated because each start attempt writes the file again with another port.
    std::ofstream conf(m_dir / "nginx.conf", std::ios::trunc);
    if (::geteuid() == 0)
        conf << "user root;\n"; // workers would otherwise drop to nobody, who cannot read the folders
    conf << "daemon off;\n"
            "worker_processes 1;\n"
            "pid "
         << dir
         << "/nginx.pid;\n"
            "error_log "
         << dir
         << "/error.log;\n"
            "events { worker_connections 64; }\n"
            "http {\n"
            "  access_log "
         << dir
         << "/access.log;\n"
            "  client_body_temp_path "
         << dir
         << "/client_body;\n"
            "  proxy_temp_path "
         << dir
         << "/proxy;\n"
            "  fastcgi_temp_path "
         << dir
         << "/fastcgi;\n"
            "  uwsgi_temp_path "
         << dir
         << "/uwsgi;\n"
            "  scgi_temp_path "
         << dir
         << "/scgi;\n"
            "  types { image/jpeg jpg jpeg; text/html html; }\n"
            "  default_type application/octet-stream;\n"
            "  keepalive_timeout 30;\n"
         << m_extra.http
         << "\n"
            "  server {\n"
            "    listen 127.0.0.1:"
         << port << m_extra.listen
         << ";\n"
            "    root "
         << m_root.string() << ";\n"
         << m_extra.server
         << "\n"
            "    location /private/ {\n"
            "      auth_basic \"camera\";\n"
            "      auth_basic_user_file "
         << dir
         << "/htpasswd;\n"
            "    }\n"
            "  }\n"
            "}\n";
}

bool NginxFixture::Start(std::uint16_t port)
{
    if (port == 0 || !Available())
        return false;
    WriteConfig(port);
    const std::string prefix = m_dir.Path().string() + "/";
    const std::string conf = prefix + "nginx.conf";
    const std::string errorLog = prefix + "error.log";
    const std::string output = prefix + "output.log";
    const pid_t pid
        = SpawnLogged(kNginx, {kNginx, "-p", prefix, "-c", conf, "-e", errorLog}, {}, output, true);
    // On both failure paths m_pid stays -1, so the constructor's loop goes on to another port.
    // After five failed attempts the object still exists, with Running() false.
    if (pid < 0)
        return false;

    // A child that ends first gave up, most likely because the port was taken.
    if (!WaitUntilReady(pid, kStartWait, [port] { return Accepts(port); }))
        return false;
    m_pid = pid;
    m_port = port;
    return true;
}

void NginxFixture::Stop()
{
    // This guard matters: kill with a pid of -1 would signal every process the user may signal.
    // Resetting m_pid below makes a second call do nothing.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    WaitOrKill(m_pid, kStopWait);
    m_pid = -1;
}

} // namespace tovi::test
