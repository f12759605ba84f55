// What a user gets: the program itself (a copy of the executable the package installs, in a
// program folder with a camera file as a user makes one) against a plain Qt viewer as users
// write one (bench/plain), each a child process started the same way (normal priority) on
// bench_viewer's own Xvfb, both fed by the same nginx (or stream server) on loopback. Both are
// measured from outside, alike: CPU of the whole process (every thread) plus the X server's
// over a fixed window after a warm-up; downloads counted at the server; a picture shown counted
// when the X server has been given a tile's pixels and the tile's middle carries another
// picture's stamp (ScreenWatch); resident size from /proc. Each case runs tovi, plain, tovi,
// plain, ... over kRounds rounds and prints the medians, with the load average seen. The limit
// is the least work a picture shown needs (DecodeLimit's LimitPerShown), timed alone on the same
// pictures in the same run. An argument runs only the cases whose name contains it (e.g.
// "1920x1080 2+1", "paced", "grid", "stream", "wall", "dpr", "age").

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QThread>

#include "bench/meter/PictureStamp.h"
#include "bench/meter/Sharpness.h"
#include "bench/support/DecodeLimit.h"
#include "bench/support/Loopback.h"
#include "bench/support/MemoryTempFolder.h"
#include "bench/support/Percentile.h"
#include "bench/support/RotatingSite.h"
#include "bench/support/ScreenWatch.h"
#include "bench/support/StampedCamera.h"
#include "bench/support/ToviProgram.h"
#include "capture/FrameFit.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"
#include "viewer/ViewerLayout.h"

// Builds two Sides for a case (what to start, how to find its tiles, how to count its downloads),
// turns each into ChildRuns one child at a time, and prints medians over those runs. CPU and
// picture counts are read as running totals, so a figure is the difference of the two Readings
// that RunChild takes around the measured time. The program has to run before the plain viewer,
// because PlainFor derives the plain viewer's window and tiles from the program's first run. Cases
// share one Bench: the program folder, the web server with its log, and the screen they run on.
extern char** environ;

using namespace tovi;
using namespace tovi::bench;

namespace {

using Clock = std::chrono::steady_clock;

// Also the size of the Xvfb screen for all cases but the pixel-ratio ones, which multiply it by
// the ratio.
constexpr QSize kWindow(1920, 1080);
// Slept once after the window is found, and again after a Side's prepare step has changed the
// layout.
constexpr int kSettleMs = 800;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 2500;
constexpr int kRounds = 3;
constexpr int kAgeRounds = 5;   // more pictures for the 99th percentile
constexpr int kStartMs = 30000; // for the window to appear on a busy machine
constexpr int kStreamFps = 25;
constexpr int kWallFps = RotatingSite::kPacedFps;

// Seconds on the monotonic clock. The age case compares ScreenWatch's arrival times with wall
// times taken here, so both have to count from the same clock.
double Now()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QStringList StatFields(const QString& path)
{
    // Gives an empty list when the file can't be opened, as when a thread has ended since its
    // folder was listed; CpuOf turns that into 0.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A command name may itself hold spaces and parentheses, so the split starts after the last
    // closing one. Skipping two characters passes the parenthesis and the space behind it, which
    // makes element 0 the process state.
    const QString text = QString::fromUtf8(file.readAll());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    return text.mid(text.lastIndexOf(u')') + 2).split(u' ');
}

/// CPU seconds of a process (every thread) or of one of its threads (a /proc/<pid>/task/<tid>).
double CpuOf(const QString& proc)
{
    const QStringList fields = StatFields(proc + QStringLiteral("/stat"));
    if (fields.size() < 13)
        return 0;
    // The kernel counts these two in clock ticks. With 100 ticks a second, 250 user and 50 system
    // ticks give 3 seconds, and nothing finer than 10 ms can be seen; ProcessCpuOf reads a finer
    // source.
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// CPU seconds of a process's threads, to the nanosecond (the scheduler's run time of each).
double ProcessCpuOf(pid_t pid)
{
    // A process id that was not set (-1 in World's default) counts as no CPU time.
    if (pid <= 0)
        return 0;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    double seconds = 0;
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The first number in schedstat is the time the thread has spent on a CPU, in nanoseconds.
        // A thread that ended since the folder was listed fails to open and adds nothing.
        QFile file(base + u'/' + tid + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly))
            seconds += QString::fromUtf8(file.readAll()).section(u' ', 0, 0).toDouble() / 1e9;
    }
    return seconds;
}

/// CPU seconds of a process's threads: its main (UI) thread, the program's capture workers
/// (threads named "tovi-worker") and the rest (Qt's threads: the X event reader, the network).
struct ThreadCpu {
    double ui = 0;
    double workers = 0;
    double others = 0;
};

// Sorts threads by id first and by name second: on Linux the main thread's id equals the process
// id, so it counts as UI whatever it is called. The times come from CpuOf in clock ticks, so the
// three parts need not add up exactly to ProcessCpuOf's total.
ThreadCpu ThreadCpuOf(pid_t pid)
{
    ThreadCpu cpu;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = base + u'/' + tid;
        // The kernel ends the name with a newline, which has to be trimmed before the comparison
        // below can match.
        QFile comm(task + QStringLiteral("/comm"));
        const QString name
            = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        const double seconds = CpuOf(task);
        if (tid.toInt() == pid)
            cpu.ui += seconds;
        else if (name == u"tovi-worker")
            cpu.workers += seconds;
        else
            cpu.others += seconds;
    }
    return cpu;
}

// The first number of /proc/loadavg, the average over the last minute, kept as text because it is
// only printed.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(file.readLine()).section(u' ', 0, 0);
}

/// Requests nginx has answered, by path, from a log of paths alone that nginx writes a line to
/// as each response has gone.
class RequestLog final {
public:
    explicit RequestLog(std::string path)
        : m_path(std::move(path))
    {
    }
    // Takes in the lines added since the last call, then looks the path up. The path must be
    // written as nginx logs it, with the leading slash; one not requested so far gives 0.
    std::uint64_t Count(const std::string& uri)
    {
        Update();
        return m_counts[uri];
    }

private:
    // Reads from where the last call stopped up to the last newline, and leaves a half-written
    // line for the next call. With "/a", "/b" and an unfinished "/c" in a fresh log, the last
    // newline is at 5: two paths are counted, the offset becomes 6, and the next read starts at
    // "/c".
    void Update()
    {
        QFile file(QString::fromStdString(m_path));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset))
            return;
        const QByteArray bytes = file.readAll();
        const qsizetype end = bytes.lastIndexOf('\n');
        // No complete line yet, so the offset stays where it is and the same bytes are read again
        // next time.
        if (end < 0)
            return;
        for (const QByteArray& line : bytes.left(end).split('\n'))
            ++m_counts[line.toStdString()];
        m_offset += end + 1;
    }
    std::string m_path;
    qint64 m_offset = 0;
    std::map<std::string, std::uint64_t> m_counts;
};

/// A camera that sends MJPEG streams of stamped parts, paced or as fast as the client reads,
/// to each client that asks; it counts the parts sent and notes when each stamp last went out.
class StreamServer final {
public:
    // A rate of 0 or less means no pacing: the parts go out as fast as the client takes them.
    StreamServer(const std::vector<std::string>& parts, int fps)
        : m_parts(parts)
        , m_fps(fps)
    {
        m_listen = ListenOnLoopback(m_port, 8);
        // Sized before the accepting thread starts, because Serve writes into it by part number as
        // soon as a client is connected.
        m_sent.assign(parts.size(), 0);
        m_thread = std::thread([this] { Accept(); });
    }
    // Ends the threads before it closes their sockets. The flag is set first, then the shutdowns
    // wake threads blocked in accept, recv or send, which see an error or the flag and return.
    // Closing a descriptor while a thread still used it could hand that number to another socket.
    ~StreamServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        {
            std::lock_guard lock(m_mutex);
            for (int client : m_clients)
                ::shutdown(client, SHUT_RDWR);
        }
        // Joined before the serving threads, because this is the thread that adds to m_serving;
        // once it has ended the list can be walked without the lock.
        m_thread.join();
        for (std::thread& thread : m_serving)
            thread.join();
        for (int client : m_clients)
            ::close(client);
        ::close(m_listen);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Parts handed over in full, summed over all clients of this server.
    std::uint64_t Sent() const { return m_count; }
    std::optional<double> SentAt(int stamp) const
    {
        std::lock_guard lock(m_mutex);
        const double at = m_sent[static_cast<std::size_t>(stamp)];
        return at > 0 ? std::optional<double>(at) : std::nullopt;
    }

private:
    void Accept()
    {
        for (;;) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // Shutting the listening socket down makes accept fail, which ends the loop. A client
            // that still got in while the server was stopping is closed here, since it is not in
            // m_clients for the destructor to close.
            if (client < 0 || m_stop) {
                if (client >= 0)
                    ::close(client);
                return;
            }
            // Covers both lists, because the destructor walks m_clients from another thread to
            // shut the sockets down.
            std::lock_guard lock(m_mutex);
            m_clients.push_back(client);
            m_serving.emplace_back([this, client] { Serve(client); });
        }
    }
    // Serves one client on its own thread until the server stops or the client goes away. It
    // leaves the socket open on return; the destructor closes it through m_clients.
    void Serve(int client)
    {
        std::string request;
        char buffer[1024];
        // Waits for the blank line that ends the request headers, which may arrive in several
        // pieces. What was asked for is not looked at: any path gets the stream.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // There is no total length in the headers, so the client has to read parts until the
        // connection closes. The boundary named here must match the "--frame" line that each part
        // built by RunStreamCase begins with.
        if (!SendAll(client,
                "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n"
                "Connection: close\r\n\r\n"))
            return;
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; !m_stop; ++i) {
            // Due times are reckoned from the start of the stream and not from the part before, so
            // one late part does not push back the rest. At 25 a second the step is 40 ms and part
            // 50 is due 2 seconds after the start; a server that fell behind sends without
            // sleeping until it has caught up.
            if (m_fps > 0)
                std::this_thread::sleep_until(start + i * std::chrono::nanoseconds(1'000'000'000 / m_fps));
            // The parts go round in order, and each client starts at the first one.
            const std::size_t part = i % m_parts.size();
            {
                // The lock is dropped before sending, because a slow reader can block the send and
                // would hold up the other threads.
                std::lock_guard lock(m_mutex);
                m_sent[part] = Now();
            }
            // Without pacing this is what sets the rate: the send blocks once the socket's buffers
            // are full, so parts go out as fast as the client reads. The count can run ahead of
            // the client by what those buffers hold.
            if (!SendAll(client, m_parts[part]))
                break;
            ++m_count;
        }
    }

    std::vector<std::string> m_parts;
    int m_fps = 0;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_count{0};
    // Guards m_sent, m_clients and m_serving while the threads run. The destructor reads the last
    // two without it once their writers are joined.
    mutable std::mutex m_mutex;
    std::vector<double> m_sent;
    std::vector<int> m_clients;
    std::vector<std::thread> m_serving;
    std::thread m_thread;
};

// One look at all the counters. The values are totals so far and mean something only as the
// difference of two looks; the vectors hold one entry per tile, in tile order.
struct Reading {
    double wall = 0;
    double cpu = 0;
    // CPU seconds of the X server, which draws for whichever viewer is running.
    double xcpu = 0;
    ThreadCpu threads;
    std::vector<double> downloads;
    std::vector<double> shown;
    // Times the X server was given pixels for a tile, whether or not the picture was a new one;
    // shown counts the new ones.
    std::vector<double> puts;
};

// What one child process gave. When ok is false, failure says why and the figures must not be
// used. The rates divide by Seconds(), which is above 0 whenever ok is true.
struct ChildRun {
    bool ok = false;
    std::vector<QRect> tiles; // screen pixels
    QRect window;
    Reading start, end;
    double residentMiB = 0;
    bool sharp = false;
    // May hold pictures from the warm-up too, so the age case keeps just those between the start
    // and end wall times.
    std::vector<ScreenWatch::Arrival> arrivals;
    QStringList warnings;
    QString failure;

    double Seconds() const { return end.wall - start.wall; }
    // Adds up a minus b over the tiles, so the later reading goes first. End {30, 45} and start
    // {10, 20} give 20 + 25 = 45. If the lengths differ, the extra entries of the longer one are
    // left out.
    static double Sum(const std::vector<double>& a, const std::vector<double>& b)
    {
        double sum = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += a[i] - b[i];
        return sum;
    }
    double Downloads() const { return Sum(end.downloads, start.downloads); }
    double Shown() const { return Sum(end.shown, start.shown); }
    // The viewer's CPU and the X server's together, so drawing work that a viewer hands to the X
    // server still counts against it. 0.30 s in the viewer and 0.10 s in the server make 400 ms.
    double CpuMs() const { return (end.cpu - start.cpu + end.xcpu - start.xcpu) * 1000.0; }
    double XCpuMsPerSecond() const { return (end.xcpu - start.xcpu) * 1000.0 / Seconds(); }
    // 400 ms over 80 pictures gives 5 ms each. A run that showed nothing gives 0 instead of
    // dividing by zero, so a 0 here does not mean cheap.
    double MsPerShown() const { return Shown() > 0 ? CpuMs() / Shown() : 0; }
    double MsPerSecond() const { return CpuMs() / Seconds(); }
    double DownloadsPerSecond() const { return Downloads() / Seconds(); }
    double ShownPerSecond() const { return Shown() / Seconds(); }
    double UiMsPerSecond() const { return (end.threads.ui - start.threads.ui) * 1000.0 / Seconds(); }
    double WorkersMsPerSecond() const
    {
        return (end.threads.workers - start.threads.workers) * 1000.0 / Seconds();
    }
    double OthersMsPerSecond() const
    {
        return (end.threads.others - start.threads.others) * 1000.0 / Seconds();
    }
    // Indexes directly, unlike Sum, so the tile must be one that was watched. Read pads downloads
    // to the same length, which lets TileDownloads do the same.
    double TileShown(std::size_t tile) const { return (end.shown[tile] - start.shown[tile]) / Seconds(); }
    double TilePuts(std::size_t tile) const { return (end.puts[tile] - start.puts[tile]) / Seconds(); }
    double TileDownloads(std::size_t tile) const
    {
        return (end.downloads[tile] - start.downloads[tile]) / Seconds();
    }
};

/// One side of a case: what to start and how to read it.
struct Side {
    QString program;
    // Empty for the plain viewer until PlainFor fills it in from the program's first run.
    QStringList args;
    QProcessEnvironment environment;
    QString cores; // taskset's list, or empty
    // May be empty. Called once the window has settled and before its tiles are looked for, to
    // bring the viewer into the layout the case measures.
    std::function<void(const ScreenWatch::Window&)> prepare;
    /// The tiles in screen pixels, once the window shows them.
    std::function<std::vector<QRect>(const ScreenWatch::Window&)> tiles;
    /// Per tile, the pictures the server has sent so far.
    std::function<std::vector<double>()> downloads;
};

// The screen a child runs on. The watch is borrowed from main's withScreen and is valid while its
// body runs; the server's process id is there for its CPU time and for pinning.
struct World {
    ScreenWatch* watch = nullptr;
    pid_t xserver = -1;
    QSize screen;
};

// Takes the counters in a fixed order, so the small delays between them are about the same at the
// start and at the end and largely cancel in the difference.
Reading Read(const World& world, const Side& side, pid_t pid)
{
    Reading reading;
    reading.wall = Now();
    reading.cpu = ProcessCpuOf(pid);
    reading.xcpu = ProcessCpuOf(world.xserver);
    reading.threads = ThreadCpuOf(pid);
    reading.downloads = side.downloads ? side.downloads() : std::vector<double>{};
    for (std::uint64_t shown : world.watch->Shown())
        reading.shown.push_back(static_cast<double>(shown));
    for (std::uint64_t puts : world.watch->Puts())
        reading.puts.push_back(static_cast<double>(puts));
    // A side without a counter, or with one that covers fewer tiles, reads as 0 downloads for the
    // rest, and the per-tile figures can index all three vectors alike.
    reading.downloads.resize(reading.shown.size(), 0);
    return reading;
}

/// A point of a tile off its stamp, where the picture's own detail is.
QPoint DetailPoint(const QRect& tile)
{
    // In a 1920x1080 tile this is 576 right of and 324 below the corner, well away from the
    // middle, where the stamp is read.
    return tile.topLeft() + QPoint(tile.width() * 3 / 10, tile.height() * 3 / 10);
}

// Runs one child from start to kill: wait for its window, let it settle, bring it into the layout,
// find the tiles, warm up, then take two readings with the measured time between them. A failure
// at any step kills the child and comes back with ok still false.
ChildRun RunChild(const Side& side, World& world)
{
    ChildRun run;
    QProcess child;
    child.setProcessEnvironment(side.environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    // Standard error is kept apart from the discarded output so that fail can quote it.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // taskset replaces itself with the program it starts, so the process id taken below is the
    // viewer's own whether or not it is pinned.
    if (side.cores.isEmpty())
        child.start(side.program, side.args);
    else
        child.start(QStringLiteral("taskset"),
            QStringList{QStringLiteral("-c"), side.cores, side.program} + side.args);
    // Waits for the killed child to be gone, so that it does not take CPU or screen space from the
    // next run, and keeps at most 400 characters of what it wrote to standard error.
    const auto fail = [&](const QString& why) {
        run.failure = why + u' ' + QString::fromUtf8(child.readAllStandardError()).trimmed().left(400);
        child.kill();
        child.waitForFinished(10000);
        return run;
    };
    if (!child.waitForStarted(10000))
        return fail(QStringLiteral("did not start"));
    const pid_t pid = static_cast<pid_t>(child.processId());
    std::optional<ScreenWatch::Window> window;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStartMs);
    // Also ends when the child has exited, so a viewer that crashes at once does not cost the
    // whole 30 seconds.
    while (Clock::now() < deadline && child.state() == QProcess::Running) {
        window = world.watch->FindWindow(pid, 1000);
        // A window narrower than nine tenths of the screen, 1728 of 1920 pixels, is taken for one
        // that is not the viewer's full window yet. The plain viewer's grid window may be a few
        // pixels narrower than the screen and still passes.
        if (window && window->geometry.width() >= world.screen.width() * 9 / 10)
            break;
        // Without this, a window that was too small at the deadline would be measured as if it
        // were the right one.
        window.reset();
    }
    if (!window)
        return fail(QStringLiteral("no window"));
    SleepMs(kSettleMs);
    if (side.prepare) {
        side.prepare(*window);
        SleepMs(kSettleMs);
    }
    run.window = window->geometry;
    // Called without a check, so a Side has to have its tiles function set by now; for the plain
    // viewer that is PlainFor's work.
    run.tiles = side.tiles(*window);
    if (run.tiles.empty())
        return fail(QStringLiteral("no tiles found"));
    // Watching starts before the warm-up. Pictures shown during it are in the start reading
    // already and drop out of the difference.
    world.watch->Watch(*window, run.tiles);
    SleepMs(kWarmUpMs);
    run.start = Read(world, side, pid);
    SleepMs(kMeasureMs);
    run.end = Read(world, side, pid);
    // Read while the child is still alive but after the end reading, so that looking it up is not
    // part of the measured time.
    run.residentMiB = test::ResidentMiB(pid);
    run.arrivals = world.watch->Arrivals();
    world.watch->StopWatching();
    // The whole screen is grabbed after the measurement, because copying it costs the X server CPU
    // time that would count against the viewer.
    const QImage screen = world.watch->Grab(QRect(QPoint(), world.screen));
    // What the screen showed at the end of each run, for a person to look at.
    if (const QString shots = qEnvironmentVariable("TOVI_BENCH_SHOTS"); !shots.isEmpty() && !screen.isNull())
        screen.save(QStringLiteral("%1/%2-%3.png").arg(shots, QFileInfo(side.program).fileName()).arg(pid));
    // A tile without a readable stamp in its middle gives a warning and not a failure: the figures
    // still count, and PrintDetails shows the warning beside them.
    for (std::size_t i = 0; i < run.tiles.size(); ++i)
        if (screen.isNull() || StampOf(screen.pixel(run.tiles[i].center())) < 0)
            run.warnings.push_back(QStringLiteral("warning: tile %1 shows no picture at the end").arg(i + 1));
    // Judged on the first tile alone, which is the whole picture in the single layout that the
    // pixel-ratio cases use.
    run.sharp = !screen.isNull() && IsSharp(screen, DetailPoint(run.tiles.front()));
    child.kill();
    child.waitForFinished(10000);
    run.ok = run.Seconds() > 0;
    return run;
}

// Works on a copy, because it has to sort. {4, 1, 3} gives 3; {4, 1, 3, 2} gives the mean of the
// middle two, 2.5; no values give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Works the figure out for each run and takes the median of the results, so one disturbed round
// out of three cannot move it far. Two figures on a printed line may come from different rounds
// and need not multiply or add up.
template <typename F>
double MedianOf(const std::vector<ChildRun>& runs, F figure)
{
    std::vector<double> values;
    for (const ChildRun& run : runs)
        values.push_back(figure(run));
    return Median(values);
}

// Joins the median of each tile with slashes, as in "24.8/25.0/24.9". Needs at least one run, and
// all runs must have as many tiles as the first.
QString PerTile(const std::vector<ChildRun>& runs, double (ChildRun::*figure)(std::size_t) const)
{
    QStringList parts;
    for (std::size_t i = 0; i < runs.front().tiles.size(); ++i)
        parts.push_back(
            QString::number(MedianOf(runs, [&](const ChildRun& r) { return (r.*figure)(i); }), 'f', 1));
    return parts.join(u'/');
}

enum class Layout { Single, TwoPlusOne, Grid2, Grid4 };

QString LayoutName(Layout layout)
{
    switch (layout) {
    case Layout::Single:
        return QStringLiteral("single");
    case Layout::TwoPlusOne:
        return QStringLiteral("2+1");
    case Layout::Grid2:
        return QStringLiteral("grid2x2");
    case Layout::Grid4:
        return QStringLiteral("grid4x4");
    }
    return {};
}

// The number of tiles in the layout as well: tile i of LayoutTiles shows camera i + 1.
int CamerasOf(Layout layout)
{
    switch (layout) {
    case Layout::Single:
        return 1;
    case Layout::TwoPlusOne:
        return 3;
    case Layout::Grid2:
        return 4;
    case Layout::Grid4:
        return 16;
    }
    return 1;
}

/// The tiles of a layout in a drawing area of that size.
std::vector<QRect> LayoutTiles(Layout layout, QSize area)
{
    std::vector<QRect> tiles;
    if (layout == Layout::Single) {
        tiles.push_back(TileRect(kTileSingle, area));
    } else if (layout == Layout::TwoPlusOne) {
        // This order pairs the tiles with the cameras: the first is top left, the second top
        // right, the third below.
        for (int tile : {kTileTopLeft, kTileTopRight, kTileBottom})
            tiles.push_back(TileRect(tile, area));
    } else {
        // The grid is laid out for a list of cameras; numbering them from 0 is enough, as just the
        // rectangles are used.
        std::vector<std::int32_t> cameras(static_cast<std::size_t>(CamerasOf(layout)));
        for (std::size_t i = 0; i < cameras.size(); ++i)
            cameras[i] = static_cast<std::int32_t>(i);
        for (const Tile& tile : GridLayout(area, cameras).tiles)
            tiles.push_back(tile.rect);
    }
    return tiles;
}

std::vector<QRect> ToviTilesIn(const QImage& shot, Layout layout, QSize picture, bool& whole);

/// The program's tiles as its layout lays them out in the drawing area it shows (screen pixels).
/// The bar below the drawing area is as black as the tiles' bands, so the area's height is the
/// one whose tiles' fitted pictures match the shot best: picture just inside each edge, band
/// just outside.
std::vector<QRect> ToviTiles(
    ScreenWatch& watch, const ScreenWatch::Window& window, Layout layout, QSize picture)
{
    // The layout may still be starting: looked at again until every tile shows its picture.
    std::vector<QRect> tiles;
    // Forty looks 250 ms apart are about 10 seconds of waiting. If the tiles do not all show a
    // picture by then, the last ones found are used anyway, and RunChild fails only when there are
    // none.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const QImage shot = watch.Grab(window.geometry);
        bool whole = false;
        tiles = ToviTilesIn(shot, layout, picture, whole);
        if (whole)
            break;
        SleepMs(250);
    }
    // The shot begins at the window's corner, while callers expect positions on the screen.
    for (QRect& tile : tiles)
        tile.translate(window.geometry.topLeft());
    return tiles;
}

// Tries drawing-area heights and keeps the one whose fitted pictures agree best with the shot.
// Tiles come back in the shot's own pixels. whole is left untouched when the shot is null, so
// callers set it to false first.
std::vector<QRect> ToviTilesIn(const QImage& shot, Layout layout, QSize picture, bool& whole)
{
    if (shot.isNull())
        return {};
    // Black bands may be slightly off pure black, so a pixel counts as picture only when its three
    // channels add up to more than 6. A point outside the shot counts as band, which lets a
    // picture that touches the window's edge still score there.
    const auto lit = [&shot](QPoint p) {
        if (!shot.rect().contains(p))
            return false;
        const QRgb c = shot.pixel(p);
        return qRed(c) + qGreen(c) + qBlue(c) > 6;
    };
    int bestHeight = shot.height(), bestScore = -1;
    // Goes down from the full height to just above three quarters of it: for 1080 rows, from 1080
    // to 811.
    for (int height = shot.height(); height > shot.height() * 3 / 4; --height) {
        int score = 0;
        for (const QRect& tile : LayoutTiles(layout, QSize(shot.width(), height))) {
            // A tile that the picture can't be fitted into adds nothing to the score, and whole
            // then stays false.
            const std::optional<FrameFit> fit = FitFrame(tile, picture, 0, 0, 0);
            if (!fit)
                continue;
            const QRect d = fit->destination;
            const QPoint c = d.center();
            // Looks at the middle of each of the four edges, 2 pixels inside and 3 outside. Each
            // look can give a point, so a tile that fits perfectly scores 8.
            for (const auto& [inside, outside] :
                {std::pair{QPoint(c.x(), d.top() + 2), QPoint(c.x(), d.top() - 3)},
                    std::pair{QPoint(c.x(), d.bottom() - 2), QPoint(c.x(), d.bottom() + 3)},
                    std::pair{QPoint(d.left() + 2, c.y()), QPoint(d.left() - 3, c.y())},
                    std::pair{QPoint(d.right() - 2, c.y()), QPoint(d.right() + 3, c.y())}})
                score += (lit(inside) ? 1 : 0) + (lit(outside) ? 0 : 1);
        }
        // Strictly greater, so that of several heights with the same score the tallest, tried
        // first, is kept.
        if (score > bestScore) {
            bestScore = score;
            bestHeight = height;
        }
    }
    std::vector<QRect> tiles = LayoutTiles(layout, QSize(shot.width(), bestHeight));
    // Full marks are 24 for the three tiles of 2+1 and 128 for a 4x4 grid. A stamp in each middle
    // is asked for as well, since edges can match before the right pictures are there.
    whole = bestScore == 8 * static_cast<int>(tiles.size());
    for (const QRect& tile : tiles)
        whole = whole && StampOf(shot.pixel(tile.center())) >= 0;
    return tiles;
}

/// What every case shares: the program's folder, the plain viewer, the servers, the screen.
struct Bench {
    // References to objects that main owns; a Bench is made for one screen and is used only inside
    // withScreen's body.
    ToviProgram& program;
    QString plain;
    // Already carries the DISPLAY of the screen in world, so a child started with it opens its
    // window there.
    QProcessEnvironment environment;
    World world;
    RotatingSite& site;
    test::NginxFixture& nginx;
    RequestLog& log;
};

// Picks the address a case's cameras are read from and the line of figures it prints. Ratio
// fetches the same changing pictures as Unpaced but sets a scale factor; Age reads from a
// StampedCamera instead of nginx.
enum class Kind { Unpaced, Unchanged, Paced, Ratio, Age };

struct Case {
    Kind kind = Kind::Unpaced;
    QSize picture;
    Layout layout = Layout::Single;
    // Handed to both viewers as QT_SCALE_FACTOR; 1 leaves the variable unset.
    double ratio = 1;
    bool paced = true; // Kind::Age: the stamped camera sends kPacedFps a second, or as fast as asked

    // The command line's filter is looked for anywhere in this text, and the printed lines begin
    // with it. Examples are "viewer 640x480 single unchanged" and "age 1920x1080 2+1 unpaced"; a
    // filter of "paced" matches the second one too.
    QString Name() const
    {
        const QString size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        const QString layoutName = LayoutName(layout);
        switch (kind) {
        case Kind::Paced:
            return QStringLiteral("viewer %1 %2 paced %3fps")
                .arg(size, layoutName)
                .arg(RotatingSite::kPacedFps);
        case Kind::Unchanged:
            return QStringLiteral("viewer %1 %2 unchanged").arg(size, layoutName);
        case Kind::Ratio:
            return QStringLiteral("viewer %1 %2 dpr%3").arg(size, layoutName).arg(ratio);
        case Kind::Age:
            return QStringLiteral("age %1 %2 %3").arg(size, layoutName, paced ? u"paced" : u"unpaced");
        case Kind::Unpaced:
            break;
        }
        return QStringLiteral("viewer %1 %2 unpaced").arg(size, layoutName);
    }
    // Cameras count from 1. The path has no leading slash, so callers put one in front for a URL
    // or for looking it up in the log.
    std::string Path(int camera) const
    {
        if (kind == Kind::Paced)
            return RotatingSite::PacedPath(picture, camera);
        if (kind == Kind::Age)
            return StampedCamera::Path(camera);
        return kind == Kind::Unchanged ? RotatingSite::UnchangedPath(picture, camera)
                                       : RotatingSite::ChangingPath(picture, camera);
    }
};

/// The two sides of a case, on cameras at address with these paths.
std::pair<Side, Side> SidesOf(Bench& bench, Layout layout, QSize picture, const std::string& address,
    const std::vector<std::string>& paths, std::function<std::vector<double>()> downloads, double ratio = 1,
    const QString& cores = {})
{
    std::vector<std::pair<std::string, std::string>> cameras;
    for (const std::string& path : paths)
        cameras.emplace_back(address, path);
    // All cases share the one program object, so its cameras are those of the latest call. Call
    // this for a case right before its runs and not for several cases ahead.
    bench.program.SetCameras(cameras);
    QProcessEnvironment environment = bench.environment;
    // main has removed any inherited value, so at a ratio of 1 neither viewer is scaled.
    if (ratio != 1)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    // 2+1 starts with the same arguments as the single layout and is reached by the key press in
    // prepare below; the grids are started as a group.
    Side tovi{bench.program.Executable(),
        layout == Layout::Single || layout == Layout::TwoPlusOne ? ToviProgram::SingleArgs()
                                                                 : ToviProgram::GroupArgs(),
        environment, cores, {}, {}, downloads};
    if (layout == Layout::TwoPlusOne) {
        // The key a user presses for 2+1, with the pointer over the window and the focus given
        // to it (no window manager does); pressed again while the 2+1 does not show.
        ScreenWatch* watch = bench.world.watch;
        // Captures copies, because the Side outlives this call. If the layout doesn't appear after
        // five presses it just returns, and ToviTiles goes on looking for a while.
        tovi.prepare = [environment, watch, picture](const ScreenWatch::Window& window) {
            const QPoint middle = window.geometry.center();
            for (int attempt = 0; attempt < 5; ++attempt) {
                QProcess xdotool;
                xdotool.setProcessEnvironment(environment);
                // The pointer goes one pixel further right at each attempt, so that a repeat is a
                // real movement again.
                xdotool.start(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(middle.x() + attempt),
                        QString::number(middle.y()), QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                        QString::number(window.id), QStringLiteral("key"), QStringLiteral("2")});
                xdotool.waitForFinished(10000);
                // Gives each key press up to 2 seconds, in eight looks, to show the new layout
                // before it is pressed again.
                for (int look = 0; look < 8; ++look) {
                    SleepMs(250);
                    bool whole = false;
                    // The tiles returned are not needed here; the call is made for what it says in
                    // whole.
                    ToviTilesIn(watch->Grab(window.geometry), Layout::TwoPlusOne, picture, whole);
                    if (whole)
                        return;
                }
            }
        };
    }
    ScreenWatch* watch = bench.world.watch;
    tovi.tiles = [watch, layout, picture](const ScreenWatch::Window& window) {
        return ToviTiles(*watch, window, layout, picture);
    };
    // Not ready to run yet: PlainFor has to fill in the arguments and the tiles function first.
    Side plain{bench.plain, {}, environment, cores, {}, {}, downloads};
    return {tovi, plain};
}

/// The plain viewer's arguments for the program's tiles (window pixels, logical), and its tiles.
void PlainFor(
    Side& plain, const ChildRun& tovi, Layout layout, const std::vector<std::string>& urls, double ratio)
{
    const QPoint origin = tovi.window.topLeft();
    // The tiles were measured in device pixels, but the plain viewer takes logical ones, as it
    // runs with the same scale factor. At a ratio of 2, a tile 3840 wide becomes 1920.
    const auto logical = [ratio](const QRect& r) {
        return QRect(qRound(r.x() / ratio), qRound(r.y() / ratio), qRound(r.width() / ratio),
            qRound(r.height() / ratio));
    };
    QStringList args;
    if (layout == Layout::Grid2 || layout == Layout::Grid4) {
        // A grid of its own over a window of the program's drawing area.
        const QRect area = tovi.tiles.front().united(tovi.tiles.back()).translated(-origin);
        const int side = layout == Layout::Grid2 ? 2 : 4;
        // Rounded down so that all cells are of equal size: 1920x1050 for a 4x4 grid becomes
        // 1920x1048. The size is not converted to logical pixels, as the grid cases here all run
        // at a ratio of 1.
        const QSize size((area.width() / side) * side, (area.height() / side) * side);
        args << QStringLiteral("--window=%1x%2").arg(size.width()).arg(size.height())
             << QStringLiteral("--grid=%1").arg(side);
        for (const std::string& url : urls)
            args << QStringLiteral("--url=") + QString::fromStdString(url);
    } else {
        args << QStringLiteral("--window=%1x%2").arg(qRound(kWindow.width() / 1.0)).arg(kWindow.height());
        for (std::size_t i = 0; i < tovi.tiles.size(); ++i) {
            const QRect r = logical(tovi.tiles[i].translated(-origin));
            args << QStringLiteral("--tile=%1,%2,%3,%4,%5")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(QString::fromStdString(urls[i]));
        }
    }
    plain.args = args;
    // Holds the run by copy, because the reference points into a vector that grows in later rounds
    // and may move its elements.
    plain.tiles = [tovi, layout](const ScreenWatch::Window& window) {
        std::vector<QRect> tiles;
        if (layout == Layout::Grid2 || layout == Layout::Grid4) {
            const int side = layout == Layout::Grid2 ? 2 : 4;
            // Works the cells out from the window as it really is, row by row, in the order the
            // URLs were passed.
            const int w = window.geometry.width() / side, h = window.geometry.height() / side;
            for (int row = 0; row < side; ++row)
                for (int column = 0; column < side; ++column)
                    tiles.emplace_back(window.geometry.x() + column * w, window.geometry.y() + row * h, w, h);
        } else {
            // Uses the program's own tiles, moved by the distance between the two windows'
            // corners, so both viewers are watched over areas of the same size.
            for (const QRect& tile : tovi.tiles)
                tiles.push_back(tile.translated(window.geometry.topLeft() - tovi.window.topLeft()));
        }
        return tiles;
    };
}

/// Runs both sides interleaved; false (after a line saying why) when a side gave no figures.
bool RunRounds(const QString& name, Bench& bench, Side tovi, Side plain, Layout layout,
    const std::vector<std::string>& urls, int rounds, double ratio, std::vector<ChildRun>& toviRuns,
    std::vector<ChildRun>& plainRuns)
{
    // Taking turns lets a slow change in the machine's load fall on both sides alike, where
    // running one side first would favour the other.
    for (int round = 0; round < rounds; ++round) {
        ChildRun run = RunChild(tovi, bench.world);
        if (!run.ok) {
            std::printf("%s: the program gave no figures (%s)\n", qPrintable(name), qPrintable(run.failure));
            return false;
        }
        toviRuns.push_back(std::move(run));
        // Done once, so the plain viewer keeps the same window and tiles in all rounds. toviRuns
        // must be empty on entry, or its first element would be a run from elsewhere.
        if (round == 0)
            PlainFor(plain, toviRuns.front(), layout, urls, ratio);
        run = RunChild(plain, bench.world);
        if (!run.ok) {
            std::printf(
                "%s: the plain viewer gave no figures (%s)\n", qPrintable(name), qPrintable(run.failure));
            return false;
        }
        plainRuns.push_back(std::move(run));
    }
    return true;
}

void PrintDetails(const QString& name, const std::vector<ChildRun>& tovi, const std::vector<ChildRun>& plain,
    const QString& limit)
{
    const auto ui = [](const ChildRun& r) { return r.UiMsPerSecond(); };
    const auto workers = [](const ChildRun& r) { return r.WorkersMsPerSecond(); };
    const auto others = [](const ChildRun& r) { return r.OthersMsPerSecond(); };
    const auto xserver = [](const ChildRun& r) { return r.XCpuMsPerSecond(); };
    const auto perSecond = [](const ChildRun& r) { return r.MsPerSecond(); };
    // The parts and the total after the equals sign are medians taken separately, and the thread
    // times are coarser than the total, so the sum may be a little off. The plain viewer has no
    // workers column.
    std::printf(
        "  info %s: tovi UI %.1f workers %.1f others %.1f X %.1f = %.1f ms/s; plain UI %.1f others %.1f "
        "X %.1f = %.1f ms/s; shown per tile tovi %s/s plain %s/s; dl per tile tovi %s/s plain %s/s; X puts "
        "per tile tovi %s/s plain %s/s%s%s; load "
        "%s\n",
        qPrintable(name), MedianOf(tovi, ui), MedianOf(tovi, workers), MedianOf(tovi, others),
        MedianOf(tovi, xserver), MedianOf(tovi, perSecond), MedianOf(plain, ui), MedianOf(plain, others),
        MedianOf(plain, xserver), MedianOf(plain, perSecond), qPrintable(PerTile(tovi, &ChildRun::TileShown)),
        qPrintable(PerTile(plain, &ChildRun::TileShown)), qPrintable(PerTile(tovi, &ChildRun::TileDownloads)),
        qPrintable(PerTile(plain, &ChildRun::TileDownloads)), qPrintable(PerTile(tovi, &ChildRun::TilePuts)),
        qPrintable(PerTile(plain, &ChildRun::TilePuts)), limit.isEmpty() ? "" : "; limit ", qPrintable(limit),
        qPrintable(LoadAverage()));
    QStringList tiles;
    for (const QRect& r : tovi.front().tiles)
        tiles.push_back(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    std::printf("  tiles %s: %s\n", qPrintable(name), qPrintable(tiles.join(QStringLiteral("; "))));
    // The address of the list tells which viewer a warning belongs to.
    for (const auto* runs : {&tovi, &plain})
        for (const ChildRun& run : *runs)
            for (const QString& warning : run.warnings)
                std::printf("  %s %s\n", runs == &tovi ? "tovi" : "plain", qPrintable(warning));
    std::fflush(stdout);
}

/// The limit of a case: the mean over its tiles of the least work per picture shown.
double LimitOf(const std::vector<std::vector<std::vector<std::uint8_t>>>& served,
    const std::vector<QRect>& tiles, QString& detail)
{
    double sum = 0;
    QStringList parts;
    for (std::size_t i = 0; i < tiles.size() && i < served.size(); ++i) {
        // Pairs tile i with the pictures of camera i + 1. Just the tile's size matters for the
        // work, so it is placed at the origin.
        const ShownLimit limit = LimitPerShown(served[i], QRect(QPoint(), tiles[i].size()));
        sum += limit.Ms();
        // The printed detail stops after three tiles to keep the line short for a 4x4 grid; the
        // mean still takes in the rest.
        if (i < 3)
            parts.push_back(QStringLiteral("decode %1 at %2/%3 + stretch %4 + copy %5")
                                .arg(limit.decode.ms, 0, 'f', 2)
                                .arg(limit.decode.scale.num)
                                .arg(limit.decode.scale.denom)
                                .arg(limit.stretchMs, 0, 'f', 2)
                                .arg(limit.copyMs, 0, 'f', 2));
    }
    detail = parts.join(QStringLiteral(", "));
    // Divides by the number of pairs that were really timed, the shorter of the two lists.
    return tiles.empty() ? 0 : sum / static_cast<double>(std::min(tiles.size(), served.size()));
}

// Prepares the served pictures, paths and counters for one case, runs the rounds and prints the
// line that fits its kind. A case whose camera or viewer fails prints the reason and is skipped,
// and main goes on with the next.
void RunViewerCase(const Case& c, Bench& bench)
{
    const int cameras = CamerasOf(c.layout);
    std::vector<std::vector<std::vector<std::uint8_t>>> served;
    for (int camera = 1; camera <= cameras; ++camera) {
        const auto& pictures = bench.site.Pictures(c.picture, camera);
        // An unchanged camera repeats one picture, so just the first is kept.
        served.push_back(
            c.kind == Kind::Unchanged ? std::vector<std::vector<std::uint8_t>>{pictures.front()} : pictures);
    }
    // Lives to the end of the function, because the ages are looked up in it after the runs are
    // over.
    std::optional<StampedCamera> stamped;
    if (c.kind == Kind::Age) {
        stamped.emplace(served, c.paced ? RotatingSite::kPacedFps : 1000);
        if (!stamped->Running()) {
            std::printf("%s: the stamped camera did not start\n", qPrintable(c.Name()));
            return;
        }
    }
    const std::string address = stamped ? stamped->Address() : bench.nginx.Address();
    std::vector<std::string> paths, urls;
    for (int camera = 1; camera <= cameras; ++camera) {
        paths.push_back(c.Path(camera));
        urls.push_back("http://" + address + "/" + c.Path(camera));
    }
    RequestLog& log = bench.log;
    // Keeps its own copy of the paths, as it is called later from Read. The slash is added because
    // nginx logs it. Age cases do not go through nginx, so these counts do not move for them, and
    // their lines print no downloads.
    const auto downloads = [&log, paths] {
        std::vector<double> counts;
        for (const std::string& path : paths)
            counts.push_back(static_cast<double>(log.Count("/" + path)));
        return counts;
    };
    auto [tovi, plain] = SidesOf(bench, c.layout, c.picture, address, paths, downloads, c.ratio);
    std::vector<ChildRun> toviRuns, plainRuns;
    if (!RunRounds(c.Name(), bench, tovi, plain, c.layout, urls, c.kind == Kind::Age ? kAgeRounds : kRounds,
            c.ratio, toviRuns, plainRuns))
        return;
    const auto perShown = [](const ChildRun& r) { return r.MsPerShown(); };
    const auto perSecond = [](const ChildRun& r) { return r.MsPerSecond(); };
    const auto shown = [](const ChildRun& r) { return r.ShownPerSecond(); };
    const auto downloaded = [](const ChildRun& r) { return r.DownloadsPerSecond(); };
    const auto resident = [](const ChildRun& r) { return r.residentMiB; };
    if (c.kind == Kind::Age) {
        // Puts the ages of all runs into one list. Arrivals from the warm-up or after the end
        // reading are left out, and ones that no sending can be found for are counted in unknown
        // instead.
        const auto ages = [&](const std::vector<ChildRun>& runs, int& unknown) {
            std::vector<double> values;
            for (const ChildRun& run : runs) {
                for (const ScreenWatch::Arrival& arrival : run.arrivals) {
                    if (arrival.seconds < run.start.wall || arrival.seconds > run.end.wall)
                        continue;
                    // ScreenWatch numbers tiles from 0 and the camera from 1. Stamps come round
                    // again, so the arrival time is needed to tell which sending of that stamp is
                    // meant. Sent at 12.040 s and seen at 12.080 s makes an age of 40 ms.
                    const std::optional<double> sent = stamped->SentBefore(
                        static_cast<int>(arrival.tile) + 1, arrival.stamp, arrival.seconds);
                    if (sent)
                        values.push_back((arrival.seconds - *sent) * 1000.0);
                    else
                        ++unknown;
                }
            }
            return values;
        };
        int toviUnknown = 0, plainUnknown = 0;
        const std::vector<double> toviAges = ages(toviRuns, toviUnknown);
        const std::vector<double> plainAges = ages(plainRuns, plainUnknown);
        // Percentiles over all pictures of all rounds, not medians of rounds, because the 99th
        // needs many values. At 30 pictures a second, five rounds of 2.5 s give 375 ages, and
        // about four of them lie above it.
        std::printf("%s: tovi median %.1f ms p99 %.1f ms; plain median %.1f ms p99 %.1f ms\n",
            qPrintable(c.Name()), Percentile(toviAges, 0.5), Percentile(toviAges, 0.99),
            Percentile(plainAges, 0.5), Percentile(plainAges, 0.99));
        std::printf(
            "  info %s: pictures timed tovi %zu plain %zu (unidentified %d/%d); shown tovi %.1f/s plain "
            "%.1f/s; camera %d fps per tile; %d rounds each, pooled; load %s\n",
            qPrintable(c.Name()), toviAges.size(), plainAges.size(), toviUnknown, plainUnknown,
            MedianOf(toviRuns, shown), MedianOf(plainRuns, shown), RotatingSite::kPacedFps, kAgeRounds,
            qPrintable(LoadAverage()));
        std::fflush(stdout);
        return;
    }
    QString limitDetail;
    std::vector<QRect> device = toviRuns.front().tiles;
    // Timed at the tile sizes of the program's first run, which the plain viewer's tiles were made
    // from as well.
    const double limit = LimitOf(served, device, limitDetail);
    switch (c.kind) {
    case Kind::Unpaced:
    case Kind::Paced:
        std::printf(
            "%s: tovi %.2f ms/shown %.1f shown/s %.1f dl/s %.1f MiB; plain %.2f ms/shown %.1f shown/s %.1f "
            "MiB; limit %.2f ms/shown\n",
            qPrintable(c.Name()), MedianOf(toviRuns, perShown), MedianOf(toviRuns, shown),
            MedianOf(toviRuns, downloaded), MedianOf(toviRuns, resident), MedianOf(plainRuns, perShown),
            MedianOf(plainRuns, shown), MedianOf(plainRuns, resident), limit);
        break;
    case Kind::Unchanged:
        // With the same picture over and over there is nothing new to count as shown, so the cost
        // is given per second and no limit is printed.
        std::printf("%s: tovi %.1f ms/s %.1f dl/s; plain %.1f ms/s\n", qPrintable(c.Name()),
            MedianOf(toviRuns, perSecond), MedianOf(toviRuns, downloaded), MedianOf(plainRuns, perSecond));
        break;
    case Kind::Ratio:
        std::printf("%s: tovi %.2f ms/shown sharp %s; plain %.2f ms/shown sharp %s\n", qPrintable(c.Name()),
            MedianOf(toviRuns, perShown), toviRuns.front().sharp ? "yes" : "no",
            MedianOf(plainRuns, perShown), plainRuns.front().sharp ? "yes" : "no");
        break;
    // Returned further up; listed so that the switch names all kinds.
    case Kind::Age:
        break;
    }
    PrintDetails(c.Name(), toviRuns, plainRuns, c.kind == Kind::Unchanged ? QString() : limitDetail);
}

// ffmpeg decoding a stream's frames to nothing, one thread: CPU ms per frame.
double FfmpegMsPerFrame(const std::vector<std::string>& parts, int fps, int frames)
{
    StreamServer server(parts, fps);
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-i",
        "http://" + server.Address() + "/stream", "-frames:v", std::to_string(frames), "-f", "null", "-"};
    // These pointers lead into the strings of args, which must not be changed or freed until the
    // process has been started.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 reports the CPU time of this one child, so other processes started earlier do not mix
    // in. A failed start, a crash or an error exit gives -1, and that is what gets printed.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Seconds and microseconds both become milliseconds: 1 s and 250000 µs give 1250 ms, which
    // over 100 frames is 12.5 ms each.
    const double ms = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return ms / frames;
}

void RunStreamCase(QSize picture, int fps, Bench& bench)
{
    const QString name = QStringLiteral("stream %1x%2 %3")
                             .arg(picture.width())
                             .arg(picture.height())
                             .arg(fps > 0 ? QStringLiteral("%1fps").arg(fps) : QStringLiteral("unpaced"));
    std::vector<std::string> parts;
    // Part i carries stamp i, so going round the parts in order gives a new stamp with each
    // picture, which is how ScreenWatch tells them apart.
    for (int i = 0; i < kStamps; ++i) {
        const auto jpeg = StampedJpeg(
            test::EncodeTestJpeg(picture.width(), picture.height(), static_cast<unsigned>(i + 1), 85, 3), i);
        parts.push_back("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + std::to_string(jpeg.size()) + "\r\n\r\n" + std::string(jpeg.begin(), jpeg.end()) + "\r\n");
    }
    std::vector<ChildRun> toviRuns, plainRuns;
    for (int round = 0; round < kRounds; ++round) {
        for (const bool tovi : {true, false}) {
            // Each run gets a server of its own with a count that starts at 0. Its port differs
            // too, which is why the sides are built again here for each run, where RunRounds
            // builds the plain viewer's arguments once.
            StreamServer server(parts, fps);
            // Refers to the server of this pass, so the sides made from it must not be kept beyond
            // the pass.
            const auto sent = [&server] { return std::vector<double>{static_cast<double>(server.Sent())}; };
            auto sides = SidesOf(bench, Layout::Single, picture, server.Address(), {"stream"}, sent);
            // The program goes first in each round, so its first run is there by the time the
            // plain viewer needs the tiles.
            if (!tovi)
                PlainFor(sides.second, toviRuns.front(), Layout::Single,
                    {"http://" + server.Address() + "/stream"}, 1);
            ChildRun run = RunChild(tovi ? sides.first : sides.second, bench.world);
            if (!run.ok) {
                std::printf("%s: %s gave no figures (%s)\n", qPrintable(name),
                    tovi ? "the program" : "the plain viewer", qPrintable(run.failure));
                return;
            }
            (tovi ? toviRuns : plainRuns).push_back(std::move(run));
        }
    }
    // Runs after the viewers, with nothing else measured beside it. At 25 a second, the 100 frames
    // take about 4 seconds.
    const double ffmpeg = FfmpegMsPerFrame(parts, fps, 100);
    const auto perShown = [](const ChildRun& r) { return r.MsPerShown(); };
    const auto shown = [](const ChildRun& r) { return r.ShownPerSecond(); };
    const auto sentRate = [](const ChildRun& r) { return r.DownloadsPerSecond(); };
    std::printf(
        "%s: tovi %.2f ms/shown %.1f shown/s of %.1f sent/s; ffmpeg %.2f ms/frame; plain %.2f ms/shown\n",
        qPrintable(name), MedianOf(toviRuns, perShown), MedianOf(toviRuns, shown),
        MedianOf(toviRuns, sentRate), ffmpeg, MedianOf(plainRuns, perShown));
    std::printf("  info %s: plain %.1f shown/s of %.1f sent/s\n", qPrintable(name),
        MedianOf(plainRuns, shown), MedianOf(plainRuns, sentRate));
    PrintDetails(name, toviRuns, plainRuns, {});
}

/// Pins a process (every thread) to the cores of a taskset list; empty: every core.
void Pin(pid_t pid, const QString& cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int core = 0; core < count; ++core) {
        bool in = cores.isEmpty();
        for (const QString& part : cores.split(u',', Qt::SkipEmptyParts)) {
            // A single number splits into one part, which is then both the first and the last of
            // the range. "0,2-3" selects cores 0, 2 and 3.
            const QStringList range = part.split(u'-');
            in = in || (core >= range.value(0).toInt() && core <= range.value(range.size() - 1).toInt());
        }
        if (in)
            CPU_SET(core, &set);
    }
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    // On Linux the setting belongs to a thread and not to a process, so each existing thread is
    // set; threads started later take it over from the one that starts them.
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(tid.toInt(), sizeof set, &set);
}

/// Idle jiffies of each core so far (/proc/stat).
std::vector<double> CoreIdle()
{
    std::vector<double> idle;
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return idle;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // Skips the first line, "cpu" without a number, which is the sum of all cores. Words 4 and
        // 5 are the idle time and the time spent waiting for input or output, in which the core is
        // free for other work. IdlestCores takes the position in the list as the core's number.
        if (words.size() > 5 && words[0].startsWith("cpu") && words[0].size() > 3)
            idle.push_back(words[4].toDouble() + words[5].toDouble());
    }
    return idle;
}

/// The cores the machine's other work left most idle over a second, as a taskset list: a
/// small machine has its cores to itself.
QString IdlestCores(int count)
{
    const std::vector<double> before = CoreIdle();
    // The counters run from boot, so the idle time now has to come from the difference over this
    // second.
    SleepMs(1000);
    const std::vector<double> after = CoreIdle();
    std::vector<std::pair<double, int>> idle;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        idle.emplace_back(after[i] - before[i], static_cast<int>(i));
    // Most idle first; on a tie, the higher core number wins. Gains of 90, 40 and 97 with a count
    // of 2 give the list "2,0".
    std::sort(idle.rbegin(), idle.rend());
    QStringList list;
    for (int i = 0; i < count && i < static_cast<int>(idle.size()); ++i)
        list.push_back(QString::number(idle[static_cast<std::size_t>(i)].second));
    // Falls back to core 0 when /proc/stat could not be read.
    return list.isEmpty() ? QStringLiteral("0") : list.join(u',');
}

void RunWallCase(int cores, Bench& bench)
{
    const QSize picture(1280, 720);
    const QString name = QStringLiteral("wall 4x4 1280x720 %1fps cores %2").arg(kWallFps).arg(cores);
    // Chosen before any viewer runs, so that the benchmark's own load does not steer the choice;
    // both viewers then get the same cores.
    const QString list = IdlestCores(cores);
    std::vector<std::string> paths, urls;
    for (int camera = 1; camera <= 16; ++camera) {
        bench.site.Pictures(picture, camera);
        paths.push_back(RotatingSite::PacedPath(picture, camera));
        urls.push_back(bench.nginx.Url("/" + paths.back()));
    }
    RequestLog& log = bench.log;
    const auto downloads = [&log, paths] {
        std::vector<double> counts;
        for (const std::string& path : paths)
            counts.push_back(static_cast<double>(log.Count("/" + path)));
        return counts;
    };
    auto [tovi, plain]
        = SidesOf(bench, Layout::Grid4, picture, bench.nginx.Address(), paths, downloads, 1, list);
    // The X server's work counts towards each side, so it has to share the same cores. Left free,
    // it would do its part on cores the small machine does not have.
    Pin(bench.world.xserver, list);
    std::vector<ChildRun> toviRuns, plainRuns;
    const bool ran
        = RunRounds(name, bench, tovi, plain, Layout::Grid4, urls, kRounds, 1, toviRuns, plainRuns);
    // Before the check for failure on purpose: the same X server goes on to serve other cases and
    // must get all cores back even when the rounds failed.
    Pin(bench.world.xserver, {});
    if (!ran)
        return;
    const auto shown = [](const ChildRun& r) { return r.ShownPerSecond(); };
    // 1000 ms of CPU a second is one full core, so dividing by 10 gives percent of one core. 1500
    // ms/s on 2 cores is 75% busy.
    const auto busy = [cores](const ChildRun& r) { return r.MsPerSecond() / 10.0 / cores; };
    std::printf("%s: tovi %.1f shown/s %.0f%% busy; plain %.1f shown/s %.0f%% busy\n", qPrintable(name),
        MedianOf(toviRuns, shown), MedianOf(toviRuns, busy), MedianOf(plainRuns, shown),
        MedianOf(plainRuns, busy));
    std::printf("  info %s: pinned to core(s) %s, the X server too\n", qPrintable(name), qPrintable(list));
    PrintDetails(name, toviRuns, plainRuns, {});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Empty when no argument was given, which makes wanted accept all names.
    const QString filter = app.arguments().value(1);
    if (!test::NginxFixture::Available() || !test::XvfbServer::Available()) {
        std::printf("nginx and Xvfb are needed (scripts/setup installs them)\n");
        return 1;
    }
    const QString binFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    MemoryTempFolder temp;
    if (!temp.Path()) {
        std::printf("no private folder under %s\n", qPrintable(temp.Parent()));
        return 1;
    }
    ToviProgram program(binFolder + QStringLiteral("/tovi"), *temp.Path());
    if (!program.Ready()) {
        std::printf("the program could not be copied from %s/tovi (build it first)\n", qPrintable(binFolder));
        return 1;
    }
    test::TempDir siteFolder;
    RotatingSite site(siteFolder.Path());
    const std::string logPath = (siteFolder.Path() / "requests.log").string();
    test::NginxFixture::Extra extra = RotatingSite::NginxConfig();
    // The format holds nothing but the request path, since RequestLog takes a whole line as the
    // key. It belongs to the http block, while the line that uses it goes into the server block.
    extra.http += "  log_format tovi_paths '$request_uri';\n";
    extra.server += "    access_log " + logPath + " tovi_paths;\n";
    test::NginxFixture nginx(siteFolder.Path(), extra);
    if (!nginx.Running()) {
        std::printf("nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    RequestLog log(logPath);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A scale factor set in the user's own session would change the size of the tiles in all cases
    // meant to run at a ratio of 1.
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    // Makes Qt use X11 even in a Wayland session, since the windows have to open on the Xvfb
    // screen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program's temporary folder where a desktop keeps it: in memory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), *temp.Path());
    // Starts an X server of the given size with a watch on it, and runs the body with a Bench for
    // that screen. The watch is created after the server, so it is also destroyed before it. If
    // the screen can't be used, it prints a line and the body's cases are left out.
    const auto withScreen = [&](QSize size, const std::function<void(Bench&)>& body) {
        test::XvfbServer xvfb(size.width(), size.height());
        ScreenWatch watch(xvfb.Display());
        if (!xvfb.Running() || !watch.Connected()) {
            std::printf("Xvfb %dx%d did not start or has no Damage extension\n", size.width(), size.height());
            return;
        }
        // A copy, so that the DISPLAY of one screen does not stay behind for the next.
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb.Display()));
        Bench bench{program, binFolder + QStringLiteral("/plain_viewer"), env,
            World{&watch, xvfb.Pid(), size}, site, nginx, log};
        body(bench);
    };
    std::printf(
        "window %dx%d on an Xvfb of bench_viewer's own (its CPU added to each side); warm-up %d ms, then "
        "%d ms measured; %d rounds tovi, plain interleaved, medians; nginx %s; %d cores, load average %s\n",
        kWindow.width(), kWindow.height(), kWarmUpMs, kMeasureMs, kRounds, nginx.Address().c_str(),
        QThread::idealThreadCount(), qPrintable(LoadAverage()));
    std::fflush(stdout);

    std::vector<Case> cases;
    const QSize sizes[] = {QSize(640, 480), QSize(1920, 1080), QSize(2592, 1944)};
    // Three kinds, each with three sizes in two layouts and two grids, make 24 cases; the age
    // loops below add 2 x 2 x 2 = 8.
    for (const Kind kind : {Kind::Paced, Kind::Unpaced, Kind::Unchanged}) {
        for (const QSize picture : sizes)
            for (const Layout layout : {Layout::Single, Layout::TwoPlusOne})
                cases.push_back(Case{kind, picture, layout});
        for (const Layout layout : {Layout::Grid2, Layout::Grid4})
            cases.push_back(Case{kind, QSize(1920, 1080), layout});
    }
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080)})
        for (const Layout layout : {Layout::Single, Layout::TwoPlusOne})
            for (const bool paced : {true, false})
                cases.push_back(Case{Kind::Age, picture, layout, 1, paced});
    const auto wanted = [&filter](const QString& name) { return filter.isEmpty() || name.contains(filter); };
    // One X server for all cases at the normal size. Its CPU total keeps growing from case to
    // case, which does no harm because only differences are used.
    withScreen(kWindow, [&](Bench& bench) {
        for (const Case& c : cases)
            if (wanted(c.Name()))
                RunViewerCase(c, bench);
        for (const QSize picture : {QSize(640, 480), QSize(1920, 1080)})
            for (const int fps : {kStreamFps, 0})
                if (wanted(QStringLiteral("stream %1x%2 %3")
                               .arg(picture.width())
                               .arg(picture.height())
                               .arg(fps ? QStringLiteral("%1fps").arg(fps) : QStringLiteral("unpaced"))))
                    RunStreamCase(picture, fps, bench);
        for (const int cores : {1, 2})
            if (wanted(QStringLiteral("wall 4x4 1280x720 %1fps cores %2").arg(kWallFps).arg(cores)))
                RunWallCase(cores, bench);
    });
    // What the decoder's smooth chroma upsampling (an enlarged picture's) costs over the fast one.
    for (const QSize picture : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080)}) {
        const QString name = QStringLiteral("quality %1x%2").arg(picture.width()).arg(picture.height());
        if (!wanted(name))
            continue;
        const auto [fast, smooth] = UpsamplingCost(site.Pictures(picture, 1));
        // The percentage is what smooth costs on top of fast: 10 ms against 12.5 ms prints +25.0%.
        // It is 0 when the fast time could not be measured.
        std::printf("%s: decode 1/1 fast upsampling %.2f ms, smooth %.2f ms (%+.1f%%); load %s\n",
            qPrintable(name), fast, smooth, fast > 0 ? (smooth / fast - 1) * 100 : 0,
            qPrintable(LoadAverage()));
        std::fflush(stdout);
    }
    // A high-density screen: the same logical window at a pixel ratio on a screen of as many
    // device pixels, an X server of its own.
    for (const double ratio : {2.0, 1.5}) {
        const Case c{Kind::Ratio, QSize(1920, 1080), Layout::Single, ratio};
        if (wanted(c.Name()))
            withScreen(QSize(qRound(kWindow.width() * ratio), qRound(kWindow.height() * ratio)),
                [&](Bench& bench) { RunViewerCase(c, bench); });
    }
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    return 0;
}
