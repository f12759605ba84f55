/*
 * Measures what a capture worker spends on an MJPEG stream served from this same process. For each
 * case that passes the filter, pictures are encoded and the decode limit is taken, then a server
 * thread streams the pictures to the worker. A hook run on the worker's cycles samples CPU time
 * and finds the age of the drawn picture through the size of the worker's temporary file. Once the
 * worker has ended, ffmpeg decodes the same parts from a second server, and one line of results is
 * printed.
 */
#include "bench/support/StreamCases.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "bench/support/DecodeLimit.h"
#include "bench/support/Loopback.h"
#include "bench/support/Percentile.h"
#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/net/HttpClient.h"
#include "platform/system/TempFolder.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/store/TempDir.h"

extern char** environ;

namespace tovi::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPictures = 24;
constexpr auto kWarmUp = 1s;
constexpr auto kMeasure = 5s;
const QSize kSurface(1280, 720);

// A camera that sends one MJPEG stream to one client and notes when each part went out.
class StreamServer final {
public:
    // parts must not be empty, since Serve takes the part number modulo their count. The thread
    // starts last, when the socket and the send times it uses are set up.
    StreamServer(const std::vector<std::string>& parts, bool paced)
        : m_parts(parts)
        , m_paced(paced)
    {
        m_listen = ListenOnLoopback(m_port, 4);
        m_sent.assign(parts.size(), Clock::time_point{});
        m_thread = std::thread([this] { Serve(); });
    }
    ~StreamServer()
    {
        // The flag ends the send loop between parts, while the shutdowns wake a thread waiting in
        // accept4, recv or send, so that join can return.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/stream"; }
    // Holds the latest send of a part only: at 30 fps the 24 parts come round every 0.8 s, and
    // each round overwrites the time of the one before.
    Clock::time_point SentAt(std::size_t part) const
    {
        std::lock_guard lock(m_mutex);
        return m_sent[part];
    }

private:
    void Serve()
    {
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_client < 0)
            return;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(m_client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string head
            = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n"
              "Connection: close\r\n\r\n";
        if (!SendAll(head))
            return;
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; !m_stop; ++i) {
            // Turns are counted from the start and not from the previous send, so small delays do
            // not add up: part 30 is due 999.99 ms after the start. After a stall, overdue parts
            // go out without sleeping.
            if (m_paced)
                std::this_thread::sleep_until(start + i * std::chrono::microseconds(33333));
            const std::size_t part = i % m_parts.size();
            {
                std::lock_guard lock(m_mutex);
                // Noted before the send, so a picture's age includes its transfer.
                m_sent[part] = Clock::now();
            }
            if (!SendAll(m_parts[part]))
                break;
        }
        ::close(m_client);
    }
    bool SendAll(const std::string& bytes) { return bench::SendAll(m_client, bytes); }

    std::vector<std::string> m_parts;
    bool m_paced;
    int m_listen = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_sent;
    std::thread m_thread;
};

// Counts the calling thread alone, so two readings can be subtracted only when both come from the
// same thread.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// ffmpeg decoding frames of the stream to nothing, one thread, idle priority: CPU ms per frame.
double FfmpegMsPerFrame(const std::vector<std::string>& parts, bool paced, int frames)
{
    // A server of its own, because each one accepts a single client.
    StreamServer server(parts, paced);
    const std::string url = server.Url();
    const std::string count = std::to_string(frames);
    // chrt replaces itself with ffmpeg in the same process, so the usage wait4 returns is ffmpeg's
    // own.
    std::vector<std::string> args{"chrt", "--idle", "0", "ffmpeg", "-nostdin", "-loglevel", "error",
        "-threads", "1", "-i", url, "-frames:v", count, "-f", "null", "-"};
    // posix_spawnp wants a null-terminated array of mutable pointers; these point into args, which
    // must not change from here on.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "chrt", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double ms = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // Includes ffmpeg's start-up, spread over the frames. The failure value -1 makes RunCase print
    // a ratio of 0.
    return ms / frames;
}

void RunCase(QSize picture, bool paced, const QString& tempFolder)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<std::string> parts;
    std::map<std::size_t, int> bySize;
    for (int i = 0; i < kPictures; ++i) {
        pictures.push_back(
            test::EncodeTestJpeg(picture.width(), picture.height(), static_cast<unsigned>(i + 1), 85, 3));
        const std::string jpeg(pictures.back().begin(), pictures.back().end());
        // The length of a JPEG serves as its identity here; two of equal length would share one
        // entry, and the later would win.
        bySize[jpeg.size()] = i;
        parts.push_back("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n");
    }
    const QRect tile(QPoint(0, 0), kSurface);
    // Taken before the server and the worker start, so that they do not compete with it for the
    // processor.
    const DecodeLimit limit = FastestCoveringDecode(pictures, TileCover(tile, picture));

    StreamServer server(parts, paced);
    std::mutex mutex;
    std::vector<double> ages;
    std::vector<double> cpu;
    const Clock::time_point start = Clock::now();
    CaptureEnvironment env;
    env.tempFolder = [tempFolder] { return std::optional<QString>(tempFolder); };
    // Joined without a separator, so tempFolder must end in "/". The leading 1 is the tile number
    // given to the worker below.
    const std::string file = (tempFolder + QStringLiteral("1Temp.~pg")).toStdString();
    // The hook holds this function's locals by reference, so RunCase must not leave before the
    // worker has ended; the wait on IsEnded ensures that.
    env.cycleDone = [&] {
        // Both readings come before the file lookup, which keeps the lookup out of the age; its
        // CPU time falls into the next cycle's share.
        const double ms = ThreadCpuMs();
        const Clock::time_point now = Clock::now();
        if (now - start < kWarmUp)
            return;
        // Which picture is on the surface: the tile's file tells (sizes are told apart).
        FILE* in = std::fopen(file.c_str(), "rb");
        long size = -1;
        if (in) {
            std::fseek(in, 0, SEEK_END);
            size = std::ftell(in);
            std::fclose(in);
        }
        // When the file cannot be opened, -1 becomes the largest size and matches no picture: the
        // cycle counts for CPU but gives no age.
        const auto found = bySize.find(static_cast<std::size_t>(size));
        std::lock_guard lock(mutex);
        cpu.push_back(ms);
        if (found != bySize.end())
            ages.push_back(std::chrono::duration<double, std::milli>(
                now - server.SentAt(static_cast<std::size_t>(found->second)))
                               .count());
    };
    QWidget viewer;
    auto surface = std::make_shared<DrawingSurface>(kSurface);
    auto worker = CToviThread::Create(&viewer, surface, QString::fromStdString(server.Url()), {}, {}, 1,
        QRect(QPoint(0, 0), kSurface), env);
    worker->Start();
    std::this_thread::sleep_for(kWarmUp + kMeasure);
    worker->m_bStop = true;
    while (!worker->IsEnded())
        std::this_thread::sleep_for(10ms);
    WorkerOwner::Instance().EndAll();
    HttpClientProbe::ResetAbort(); // the next case's worker starts afresh

    std::lock_guard lock(mutex);
    const std::size_t frames = cpu.size();
    // Readings are running totals, so n of them span n - 1 frames: 100, 104 and 108 ms give 8 / 2
    // = 4 ms per frame.
    const double perFrame = frames > 1 ? (cpu.back() - cpu.front()) / static_cast<double>(frames - 1) : 0;
    const double seconds = std::chrono::duration<double>(kMeasure).count();
    // At least 30 frames, so that ffmpeg's start-up does not weigh on a handful when the worker
    // showed few.
    const double ffmpeg = FfmpegMsPerFrame(parts, paced, std::max(30, static_cast<int>(frames)));
    std::printf("stream %dx%d %s: tovi %.2f ms/frame shown, %.1f fps; decode limit %.2f ms (x%.2f); "
                "ffmpeg -threads 1 %.2f ms/frame (x%.2f); age median %.1f ms p99 %.1f ms (goal < %.1f ms)\n",
        picture.width(), picture.height(), paced ? "30 fps" : "unpaced", perFrame,
        static_cast<double>(frames) / seconds, limit.ms, limit.ms > 0 ? perFrame / limit.ms : 0, ffmpeg,
        ffmpeg > 0 ? perFrame / ffmpeg : 0, Percentile(ages, 0.5), Percentile(ages, 0.99), 2 * 33.3);
    std::fflush(stdout);
}

} // namespace

int RunStreamCases(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "stream1920" leaves "1920", which matches both 1920x1080 cases; plain "stream" or no
    // argument leaves an empty filter, and all four run.
    const QString filter = app.arguments().value(1).mid(6); // after "stream"
    test::TempDir folder;
    const std::optional<QString> temp
        = MakePrivateFolder(QString::fromStdString(folder.Path().string()), QStringLiteral("tmp"));
    if (!temp) {
        std::printf("no private folder\n");
        return 1;
    }
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080)}) {
        for (const bool paced : {true, false}) {
            const QString name = QStringLiteral("%1x%2 %3")
                                     .arg(picture.width())
                                     .arg(picture.height())
                                     .arg(paced ? QStringLiteral("30fps") : QStringLiteral("unpaced"));
            if (!filter.isEmpty() && !name.contains(filter.trimmed()))
                continue;
            RunCase(picture, paced, *temp);
        }
    }
    return 0;
}

} // namespace tovi::bench
