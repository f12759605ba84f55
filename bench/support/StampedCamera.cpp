/*
 * Serves pre-built stamped JPEG answers over loopback sockets at a limited rate and remembers when
 * each one went out. The constructor builds every answer before the accept thread starts, so the
 * serving threads read them without a lock. Accept gives each connection a thread, which cuts
 * requests out of the received bytes and has Answer pace and send the reply. One mutex guards the
 * client and thread lists, the turns and the send log that SentBefore searches.
 */
#include "bench/support/StampedCamera.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QImage>

#include "bench/meter/PictureStamp.h"
#include "bench/support/Loopback.h"
#include "bench/support/RotatingSite.h"
#include "tests/support/JpegSamples.h"

namespace tovi::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

} // namespace

struct StampedCamera::Camera {
    std::vector<std::string> answers; // header and picture, by stamp
    // The earliest time the next picture may go out; the epoch value lets the first request
    // through at once.
    Clock::time_point next{};
    std::uint64_t sequence = 0;
    std::vector<std::pair<int, double>> sent; // stamp, steady seconds
};

StampedCamera::StampedCamera(const std::vector<std::vector<Bytes>>& pictures, int fps)
    : m_interval(std::chrono::nanoseconds(1'000'000'000 / fps))
{
    for (const std::vector<Bytes>& base : pictures) {
        auto camera = std::make_unique<Camera>();
        for (int stamp = 0; stamp < kStamps && !base.empty(); ++stamp) {
            // The base pictures repeat while the stamps run on: with three of them, stamp 4 is
            // drawn on base[1].
            const Bytes stamped = StampedJpeg(base[static_cast<std::size_t>(stamp) % base.size()], stamp);
            camera->answers.push_back("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                + std::to_string(stamped.size()) + "\r\nCache-Control: no-cache\r\n\r\n"
                + std::string(stamped.begin(), stamped.end()));
        }
        m_cameras.push_back(std::move(camera));
    }
    m_listen = ListenOnLoopback(m_port, 16);
    if (m_listen < 0)
        return;
    m_accept = std::thread([this] { Accept(); });
}

StampedCamera::~StampedCamera()
{
    // Shutting the listening socket down makes the blocked accept4 fail, which ends Accept. Once
    // it is joined, no client or thread can be added, so the lists below are final.
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR);
    if (m_accept.joinable())
        m_accept.join();
    {
        std::lock_guard lock(m_mutex);
        // Wakes threads blocked in recv; the descriptors are closed only after the joins.
        for (int client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    for (std::thread& thread : m_threads)
        thread.join();
    for (int client : m_clients)
        ::close(client);
    if (m_listen >= 0)
        ::close(m_listen);
}

void StampedCamera::Accept()
{
    for (;;) {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::lock_guard lock(m_mutex);
        m_clients.push_back(client);
        m_threads.emplace_back([this, client] { Serve(client); });
    }
}

void StampedCamera::Serve(int client)
{
    std::string input;
    char buffer[4096];
    for (;;) {
        const std::size_t end = input.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::string request = input.substr(0, end);
            // Bytes after the blank line stay, as they may begin the next request on this
            // connection.
            input.erase(0, end + 4);
            if (!Answer(client, request))
                break;
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        input.append(buffer, static_cast<std::size_t>(got));
    }
    // Closed when the camera goes, so that no descriptor number is reused while it may be shut.
}

bool StampedCamera::Answer(int client, const std::string& request)
{
    // "GET /c<k>.jpg HTTP/1.1"
    const std::size_t at = request.find(" /c");
    // atoi stops at the dot, so "/c2.jpg" gives 2; a request without " /c" gives 0 and gets the
    // 404.
    const int number = at == std::string::npos ? 0 : std::atoi(request.c_str() + at + 3);
    if (number < 1 || number > static_cast<int>(m_cameras.size())) {
        static const char kMissing[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        return SendAll(client, std::string_view(kMissing, sizeof kMissing - 1));
    }
    Camera& camera = *m_cameras[static_cast<std::size_t>(number - 1)];
    Clock::time_point turn;
    std::size_t stamp = 0;
    {
        std::lock_guard lock(m_mutex);
        // Reserves a turn under the lock: at 10 fps, three requests arriving together get now,
        // +100 ms and +200 ms. After an idle spell the later of the two times is now, so unused
        // turns do not add up to a burst.
        turn = std::max(Clock::now(), camera.next);
        camera.next = turn + m_interval;
        stamp = camera.sequence++ % camera.answers.size();
    }
    // Slept without the lock, so that other requests can take their turns meanwhile.
    std::this_thread::sleep_until(turn);
    {
        std::lock_guard lock(m_mutex);
        // Noted just before the send, so the time covers the transfer too.
        camera.sent.emplace_back(static_cast<int>(stamp), Seconds(Clock::now()));
    }
    const std::string& answer = camera.answers[stamp];
    return SendAll(client, answer);
}

std::optional<double> StampedCamera::SentBefore(int camera, int stamp, double at) const
{
    if (camera < 1 || camera > static_cast<int>(m_cameras.size()))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto& sent = m_cameras[static_cast<std::size_t>(camera - 1)]->sent;
    // Stamps come round again, so the search runs from the newest entry back to the latest send
    // not after the given time.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
        if (it->first == stamp && it->second <= at)
            return it->second;
    return std::nullopt;
}

} // namespace tovi::bench
