// What a user gets: the program's viewer window with its workers, against a plain Qt viewer
// written the way a good naive one would be, each in a child process of its own started the
// same way (normal priority) on an X server (its own Xvfb when there is no display), both fed by
// nginx on loopback; and the decode limit of the same bytes. Frames are counted alike on both
// sides: pictures downloaded, and pictures shown (paints of the window that carry a new
// picture, handed to the X server right after). CPU is each child's whole process (every
// thread) plus the X server's over a fixed window after a warm-up. Each case runs tovi, plain,
// tovi, plain, ... over kRounds rounds and prints the medians. The age cases time each picture
// from a stamped camera's send (bench/support/StampedCamera) to the paint of the window that
// carried it, both sides at the same point (ShownFrames). An argument runs only the cases whose
// name contains it (e.g. "1920x1080 2+1", "paced", "dpr", "age").

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QThread>

#include "bench/meter/ShownFrames.h"
#include "bench/support/DecodeLimit.h"
#include "bench/support/MemoryTempFolder.h"
#include "bench/support/Percentile.h"
#include "bench/support/RotatingSite.h"
#include "bench/support/StampedCamera.h"
#include "bench/support/StreamCases.h"
#include "bench/support/ToviChild.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;
using namespace tovi::bench;

namespace {

// Used for the children's window as well as the screen of the bench's own X server, so changing it
// changes both together; the high-density cases multiply it by their ratio.
constexpr QSize kWindow(1920, 1080);
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 3000;
constexpr int kRounds = 3;
constexpr int kAgeRounds = 5;        // more pictures for the 99th percentile
constexpr int kChildSlackMs = 60000; // beyond warm-up and window, for a start on a busy machine

/// CPU time of a process (every thread) from /proc, in seconds; 0 when it cannot be read.
double ProcessCpuOf(pid_t pid)
{
    // World::xserver is -1 when the display belongs to someone else. Returning 0 for it at both
    // ends of the window makes the difference 0, so the X server drops out of the CPU sums without
    // a special case elsewhere.
    if (pid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The command name may itself hold spaces and parentheses, so the split starts after the last
    // closing one. The first field after it is the process state, which puts utime at index 11 and
    // stime at index 12.
    const QString text = QString::fromUtf8(file.readAll());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QStringList fields = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
    if (fields.size() < 13)
        return 0;
    // The kernel counts in clock ticks. At 100 ticks per second, a utime of 250 and a stime of 50
    // give (250 + 50) / 100 = 3.0 seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// CPU seconds of a process's threads: its main (UI) thread, the program's capture workers
/// (threads named "tovi-worker") and the rest (Qt's threads: the X event reader, the network and
/// the image-scaling pools).
struct ThreadCpu {
    double ui = 0;
    double workers = 0;
    double others = 0;
    double workersWaiting = 0; // seconds the workers were ready to run but waited for a core
};

/// Seconds a thread waited on the run queue (/proc/.../schedstat, second field).
double RunQueueWait(const QString& task)
{
    QFile file(task + QStringLiteral("/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The file gives nanoseconds: "5000000 2000000 12" means 5 ms run and 2 ms waited, and the
    // result is 0.002 seconds.
    return QString::fromUtf8(file.readAll()).section(u' ', 1, 1).toDouble() / 1e9;
}

/// CPU seconds of one thread (utime + stime of /proc/<pid>/task/<tid>/stat).
double TaskCpu(const QString& task)
{
    QFile file(task + QStringLiteral("/stat"));
    // A thread can end between the directory listing in ThreadCpuOf and this open; it then counts
    // as 0 and does not stop the sampling.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Sorts the threads alive at the moment of the call into the groups of ThreadCpu. The sums are
// running totals since each thread started, so they mean something only as the difference between
// two calls, which ChildRun takes.
ThreadCpu ThreadCpuOf(pid_t pid)
{
    ThreadCpu cpu;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = base + u'/' + tid;
        QFile comm(task + QStringLiteral("/comm"));
        // The kernel ends the name with a newline, and without trimmed() the comparison with
        // "tovi-worker" below would fail. An unreadable name stays empty and the thread goes to
        // the others.
        const QString name
            = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
        const double seconds = TaskCpu(task);
        // On Linux the main thread's id equals the process id. This test comes before the name
        // test, so the main thread counts as UI whatever it is called.
        if (tid.toInt() == pid) {
            cpu.ui += seconds;
        } else if (name == u"tovi-worker") {
            cpu.workers += seconds;
            cpu.workersWaiting += RunQueueWait(task);
        } else {
            cpu.others += seconds;
        }
    }
    return cpu;
}

/// A field of /proc/<pid>/status in MiB ("RssAnon", "RssFile", "RssShmem").
double StatusMiB(pid_t pid, const QString& field)
{
    // The kernel reports these fields in kB. For "RssAnon:   20480 kB" the text after the colon is
    // trimmed to "20480 kB", its first word is 20480, and 20480 / 1024 gives 20.0 MiB. A field
    // that is absent gives 0, as does a process that has gone.
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        // The colon is part of the match so that a field whose name merely begins with the
        // requested one is not taken for it.
        if (text.startsWith(field + u':'))
            return text.section(u':', 1).trimmed().section(u' ', 0, 0).toDouble() / 1024.0;
    }
    return 0;
}

// One snapshot at an edge of the measured window. The counters are read as running totals and used
// as end minus start; wall also serves AgesOf as the bound of the window, so it has to be on the
// same clock as the arrivals.
struct Reading {
    double wall = 0;
    double cpu = 0;
    double xcpu = 0;
    ThreadCpu threads;
    // One entry per tile, in the order of ChildRun::tiles; the same holds for shown.
    std::vector<double> downloads;
    std::vector<double> shown;
};

// What one child reported, with the figures derived from it. The derived figures divide by
// Seconds() and index the per-tile vectors without checks, so they may be asked only of a run
// whose ok is true; RunCase gives up the case before it keeps any other run.
struct ChildRun {
    bool ok = false;
    QString platform;
    std::vector<QRect> tiles;
    Reading start, end;
    double residentMiB = 0;
    double anonMiB = 0; // of which private memory
    double fileMiB = 0; // of which mapped files (libraries)
    // The child's answer to "checks"; it stays empty when no answer came, which Sharp() counts as
    // not sharp.
    QString sharp;
    std::vector<ShownFrames::Arrival> arrivals;
    std::vector<ShownFrames::Arrival> drawn; // the program's side: pictures its workers drew
    QStringList warnings;
    QString failure;

    double Seconds() const { return end.wall - start.wall; }
    // Adds up the growth of each tile's counter: an end of {120, 90} and a start of {20, 30} give
    // 100 + 60 = 160. b must be at least as long as a, which RunChild's check of the sizes ensures
    // for ok runs.
    static double Sum(const std::vector<double>& a, const std::vector<double>& b)
    {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += a[i] - b[i];
        return sum;
    }
    double Downloads() const { return Sum(end.downloads, start.downloads); }
    double Shown() const { return Sum(end.shown, start.shown); }
    /// The child's and the X server's CPU over the window, in ms.
    double CpuMs() const { return (end.cpu - start.cpu + end.xcpu - start.xcpu) * 1000.0; }
    double XCpuMs() const { return (end.xcpu - start.xcpu) * 1000.0; }
    // 1000 ms per second is one core fully used: a UI thread that gains 0.6 s of CPU in a window
    // of 3 s gives 200. The workers' figure adds several threads in the 2+1 layout and can
    // therefore exceed 1000.
    double UiMsPerSecond() const { return (end.threads.ui - start.threads.ui) * 1000.0 / Seconds(); }
    double WorkersMsPerSecond() const
    {
        return (end.threads.workers - start.threads.workers) * 1000.0 / Seconds();
    }
    // Time spent queued for a core, which is not CPU time and is in none of the CPU figures. A
    // high value says that the machine was short of cores, not that the workers did more work.
    double WaitingMsPerSecond() const
    {
        return (end.threads.workersWaiting - start.threads.workersWaiting) * 1000.0 / Seconds();
    }
    double OthersMsPerSecond() const
    {
        return (end.threads.others - start.threads.others) * 1000.0 / Seconds();
    }
    // The X server's share is included, because CpuMs() holds it. 900 ms over 90 downloads give 10
    // ms for each; a window without downloads gives 0 instead of a division by zero.
    double MsPerDownload() const { return Downloads() > 0 ? CpuMs() / Downloads() : 0; }
    double MsPerSecond() const { return CpuMs() / Seconds(); }
    double DownloadsPerSecond() const { return Downloads() / Seconds(); }
    double ShownPerSecond() const { return Shown() / Seconds(); }
    double TileDownloads(std::size_t tile) const
    {
        return (end.downloads[tile] - start.downloads[tile]) / Seconds();
    }
    double TileShown(std::size_t tile) const { return (end.shown[tile] - start.shown[tile]) / Seconds(); }
};

// Reads "meter start|end <wall> <cpu>" followed by all download counters and then all shown
// counters, one per tile. For three tiles that is 4 + 2 * 3 = 10 words, downloads at 4 to 6 and
// shown at 7 to 9. The thread times are left at zero for RunChild to fill in. Any other length
// gives no reading.
std::optional<Reading> ParseReading(const QStringList& words, std::size_t tiles, double xcpu)
{
    if (words.size() < 4 || static_cast<std::size_t>(words.size()) != 4 + 2 * tiles)
        return std::nullopt;
    Reading reading{words[2].toDouble(), words[3].toDouble(), xcpu, {}, {}, {}};
    for (std::size_t i = 0; i < tiles; ++i) {
        reading.downloads.push_back(words[static_cast<qsizetype>(4 + i)].toDouble());
        reading.shown.push_back(words[static_cast<qsizetype>(4 + tiles + i)].toDouble());
    }
    return reading;
}

/// Runs a child to the end of its window and reads its resident size then; the child is ended
/// after that. The X server's CPU is read as the child reports each end of its window.
ChildRun RunChild(
    const QString& program, const QStringList& args, const QProcessEnvironment& environment, pid_t xserver)
{
    ChildRun run;
    QProcess child;
    child.setProcessEnvironment(environment);
    // The common options are added here for both programs, so neither side can be run with another
    // window, warm-up or measuring time than the other.
    child.start(program,
        args
            + QStringList{QStringLiteral("--window=%1x%2").arg(kWindow.width()).arg(kWindow.height()),
                QStringLiteral("--warmup=%1").arg(kWarmUpMs),
                QStringLiteral("--measure=%1").arg(kMeasureMs)});
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // The limit is 1000 + 3000 + 60000 = 64000 ms from the start. Reaching it is no failure in
    // itself: the run is judged below by the readings that did arrive.
    while (!done && clock.elapsed() < kWarmUpMs + kMeasureMs + kChildSlackMs) {
        // waitForReadyRead() waits for new data and says nothing of lines already buffered, so
        // canReadLine() is asked first. The wait of one second at a time lets the loop notice an
        // ended child and the time limit.
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
            if (child.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            // value() gives an empty string for a missing word, so a blank or unknown line matches
            // no branch and is passed over.
            const QString first = words.value(0);
            // This line has to come before the meter lines: the number of tiles it lists is what
            // ParseReading expects of them. Each tile is "x,y,width,height".
            if (first == u"ready") {
                run.platform = words.value(1);
                for (qsizetype i = 2; i < words.size(); ++i) {
                    const QStringList n = words[i].split(u',');
                    run.tiles.emplace_back(
                        n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt(), n.value(3).toInt());
                }
            } else if (first == u"meter" && words.value(1) == u"start") {
                // A malformed line becomes an empty Reading. Its empty vectors then fail the check
                // after the loop, so a bad line can't pass as a measurement of zero.
                run.start = ParseReading(words, run.tiles.size(), ProcessCpuOf(xserver)).value_or(Reading{});
                // The thread times are set after the assignment above because that replaces the
                // whole Reading, threads included.
                run.start.threads = ThreadCpuOf(static_cast<pid_t>(child.processId()));
            } else if (first == u"meter" && words.value(1) == u"end") {
                run.end = ParseReading(words, run.tiles.size(), ProcessCpuOf(xserver)).value_or(Reading{});
                run.end.threads = ThreadCpuOf(static_cast<pid_t>(child.processId()));
                // Memory has to be read here, while the child is still alive and before it is
                // asked for anything more; /proc has no figures for it once it is gone.
                run.residentMiB = test::ResidentMiB(static_cast<int>(child.processId()));
                run.anonMiB = StatusMiB(static_cast<pid_t>(child.processId()), QStringLiteral("RssAnon"));
                run.fileMiB = StatusMiB(static_cast<pid_t>(child.processId()), QStringLiteral("RssFile"));
                // The request goes out only after all readings of the window's end, so the work it
                // causes in the child is in none of the CPU or memory figures. The loop then goes
                // on collecting lines until "done".
                child.write("checks\n");
            } else if (first == u"sharp") {
                run.sharp = words.value(1);
            } else if ((first == u"arrived" || first == u"drawn") && words.size() == 4) {
                (first == u"arrived" ? run.arrivals : run.drawn)
                    .push_back({static_cast<std::size_t>(words[1].toULongLong()), words[2].toInt(),
                        words[3].toDouble()});
            } else if (first == u"warning:") {
                run.warnings.push_back(line);
            } else if (first == u"done") {
                done = true;
            }
        }
    }
    // An ok run has both readings, at least one tile, vectors that match the tiles and a window
    // longer than zero. That is what the sums, the per-tile figures and the divisions in ChildRun
    // rely on. "done" is not required.
    run.ok = !run.end.downloads.empty() && run.end.downloads.size() == run.start.downloads.size()
        && run.end.downloads.size() == run.tiles.size() && run.Seconds() > 0;
    // The protocol runs over standard output only, so standard error is free to carry the reason
    // that RunCase prints.
    if (!run.ok)
        run.failure = QString::fromUtf8(child.readAllStandardError()).trimmed();
    child.kill();
    // Waiting for the end keeps this child from competing for the processor with the next one,
    // which starts right after.
    child.waitForFinished(10000);
    return run;
}

/// The first figure of /proc/loadavg.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(file.readLine()).section(u' ', 0, 0);
}

// Decides the paths asked for, the number of rounds, the camera used and which figures are
// printed. Paced cases are compared by CPU per second, since their rate is given; unpaced ones by
// CPU per frame, since each side runs at a rate of its own.
enum class Kind { Unpaced, Paced, Ratio, Age };

struct Case {
    Kind kind = Kind::Unpaced;
    QSize picture;
    bool layout = false;
    // When false, each camera has a single picture, the first of its set, and is asked for under
    // the unchanged path.
    bool changing = true;
    double ratio = 1; // Kind::Ratio: the device pixel ratio

    QString LayoutName() const { return layout ? QStringLiteral("2+1") : QStringLiteral("single"); }
    // The text a filter argument is matched against, so a change of wording changes which cases an
    // argument selects. A ratio of 2.0 prints as "dpr2" and 1.5 as "dpr1.5".
    QString Name() const
    {
        const QString size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        switch (kind) {
        case Kind::Paced:
            return QStringLiteral("viewer %1 %2 paced %3fps")
                .arg(size, LayoutName())
                .arg(RotatingSite::kPacedFps);
        case Kind::Ratio:
            return QStringLiteral("viewer %1 %2 dpr%3").arg(size, LayoutName()).arg(ratio);
        case Kind::Age:
            return QStringLiteral("age %1 %2").arg(size, LayoutName());
        case Kind::Unpaced:
            break;
        }
        return QStringLiteral("viewer %1 %2 %3")
            .arg(size, LayoutName(), changing ? QStringLiteral("changing") : QStringLiteral("unchanged"));
    }
    int Cameras() const { return layout ? 3 : 1; }
    // Cameras count from 1 here, while tiles and vectors count from 0; callers convert between
    // them.
    std::string Path(int camera) const
    {
        if (kind == Kind::Paced)
            return RotatingSite::PacedPath(picture, camera);
        if (kind == Kind::Age)
            return StampedCamera::Path(camera);
        return changing ? RotatingSite::ChangingPath(picture, camera)
                        : RotatingSite::UnchangedPath(picture, camera);
    }
};

// What the cases share. A copy refers to the same site and nginx but has its own environment and X
// server, which is how main() points a high-density case at another screen without disturbing the
// rest.
struct World {
    RotatingSite& site;
    test::NginxFixture& nginx;
    QString temp;
    QProcessEnvironment environment;
    pid_t xserver = -1;
    QString self;
    QString plain;
};

// Takes the values by copy because it sorts them. {3, 1, 2} gives 2, and {4, 1, 3, 2} gives the
// mean of the middle two, 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The median over the rounds of one figure of a run.
template <typename F>
double MedianOf(const std::vector<ChildRun>& runs, F figure)
{
    // Each figure gets its own median, so two figures on one printed line may come from different
    // rounds and need not multiply or add up exactly.
    std::vector<double> values;
    for (const ChildRun& run : runs)
        values.push_back(figure(run));
    return Median(values);
}

// One median per tile, such as "24.8/25.0/12.1" for three tiles. The number of tiles is taken from
// the first run, so there must be at least one run and the others must have as many tiles.
QString Join(const std::vector<ChildRun>& runs, double (ChildRun::*figure)(std::size_t) const)
{
    QStringList parts;
    for (std::size_t i = 0; i < runs.front().tiles.size(); ++i)
        parts.push_back(
            QString::number(MedianOf(runs, [&](const ChildRun& r) { return (r.*figure)(i); }), 'f', 1));
    return parts.join(u'/');
}

// A single run without a "yes" makes the whole side "no"; this is a condition on all rounds and
// not a median.
QString Sharp(const std::vector<ChildRun>& runs)
{
    for (const ChildRun& run : runs)
        if (run.sharp != u"yes")
            return QStringLiteral("no");
    return QStringLiteral("yes");
}

/// The age of each picture that arrived in the window during the measured window, in ms: from
/// the camera's send of that picture (its stamp) to the paint that carried it.
std::vector<double> AgesOf(const std::vector<ChildRun>& runs, const StampedCamera& camera, int& unknown,
    std::vector<ShownFrames::Arrival> ChildRun::*noted = &ChildRun::arrivals)
{
    std::vector<double> ages;
    for (const ChildRun& run : runs) {
        for (const ShownFrames::Arrival& arrival : run.*noted) {
            // Pictures from the warm-up or after the window are dropped silently; they don't count
            // as unknown.
            if (arrival.seconds < run.start.wall || arrival.seconds > run.end.wall)
                continue;
            // A negative stamp can't be looked up and makes the picture unknown. Tiles count from
            // 0 and cameras from 1, hence the + 1. The send time is asked for relative to the
            // arrival's time and later subtracted from it, so both must be on one clock.
            const std::optional<double> sent = arrival.stamp < 0
                ? std::nullopt
                : camera.SentBefore(static_cast<int>(arrival.tile) + 1, arrival.stamp, arrival.seconds);
            // Sent at 12.040 s and painted at 12.075 s gives an age of 35 ms. Pictures without a
            // send time are counted instead, so the caller can print how many the percentiles
            // leave out; the counter is added to and must start at 0.
            if (sent)
                ages.push_back((arrival.seconds - *sent) * 1000.0);
            else
                ++unknown;
        }
    }
    return ages;
}

void PrintAges(const Case& c, const std::vector<ChildRun>& tovi, const std::vector<ChildRun>& plain,
    const StampedCamera& camera)
{
    int toviUnknown = 0, plainUnknown = 0;
    // The ages of all rounds go into one list before the percentiles are taken. A 99th percentile
    // rests on the slowest hundredth of the pictures, which is too few in a single round.
    const std::vector<double> toviAges = AgesOf(tovi, camera, toviUnknown);
    const std::vector<double> plainAges = AgesOf(plain, camera, plainUnknown);
    std::printf("%s: tovi median %.1f ms p99 %.1f ms; plain median %.1f ms p99 %.1f ms\n",
        qPrintable(c.Name()), Percentile(toviAges, 0.5), Percentile(toviAges, 0.99),
        Percentile(plainAges, 0.5), Percentile(plainAges, 0.99));
    int drawnUnknown = 0;
    const std::vector<double> drawnAges = AgesOf(tovi, camera, drawnUnknown, &ChildRun::drawn);
    std::printf("  info %s: tovi send to the surface (worker's cycle end) median %.1f ms p99 %.1f ms (%zu "
                "pictures, %d unidentified)\n",
        qPrintable(c.Name()), Percentile(drawnAges, 0.5), Percentile(drawnAges, 0.99), drawnAges.size(),
        drawnUnknown);
    const auto shownPerCamera = [&c](const ChildRun& r) { return r.ShownPerSecond() / c.Cameras(); };
    std::printf("  info %s: pictures timed tovi %zu plain %zu (unidentified tovi %d plain %d); shown per "
                "camera tovi %.1f/s plain %.1f/s; camera %d fps; %d rounds each, ages of all rounds pooled\n",
        qPrintable(c.Name()), toviAges.size(), plainAges.size(), toviUnknown, plainUnknown,
        MedianOf(tovi, shownPerCamera), MedianOf(plain, shownPerCamera), RotatingSite::kPacedFps, kAgeRounds);
    // Output to a pipe or file is buffered in full blocks; flushing after each case shows the
    // results as they come.
    std::fflush(stdout);
}

// Measures one case on both sides and prints it. The program's side runs first in each round,
// because the plain viewer is given the tile rectangles the program reported. A run without
// figures ends the case with a message, so no median is ever taken over fewer rounds than planned.
void RunCase(const Case& c, World& world)
{
    // Indexed by camera (from 0), then by picture. The same bytes feed the stamped camera and the
    // decode limit, so the limit refers to what the case's cameras serve.
    std::vector<std::vector<std::vector<std::uint8_t>>> served;
    for (int camera = 1; camera <= c.Cameras(); ++camera) {
        const auto& pictures = world.site.Pictures(c.picture, camera);
        served.push_back(c.changing ? pictures : std::vector<std::vector<std::uint8_t>>{pictures.front()});
    }
    // Lives through all rounds and until PrintAges, which looks up the send times in it.
    std::optional<StampedCamera> stamped;
    if (c.kind == Kind::Age) {
        stamped.emplace(served, RotatingSite::kPacedFps);
        if (!stamped->Running()) {
            std::printf("%s: the stamped camera did not start\n", qPrintable(c.Name()));
            return;
        }
    }
    const std::string address = stamped ? stamped->Address() : world.nginx.Address();
    QStringList toviArgs{QStringLiteral("--tovi-child"), QStringLiteral("--temp=") + world.temp,
        QStringLiteral("--address=") + QString::fromStdString(address)};
    for (int camera = 1; camera <= c.Cameras(); ++camera)
        toviArgs.push_back(QStringLiteral("--path=") + QString::fromStdString(c.Path(camera)));
    // A copy, so that the scale factor of a high-density case doesn't reach the cases after it.
    QProcessEnvironment environment = world.environment;
    if (c.kind == Kind::Ratio)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(c.ratio));
    std::vector<ChildRun> tovi, plain;
    // The sides alternate within each round, so a slow change in the machine's load falls on both
    // and not on one of them.
    for (int round = 0; round < (c.kind == Kind::Age ? kAgeRounds : kRounds); ++round) {
        ChildRun run = RunChild(world.self, toviArgs, environment, world.xserver);
        if (!run.ok) {
            std::printf("%s: the program's side gave no figures (%s)\n", qPrintable(c.Name()),
                qPrintable(run.failure));
            return;
        }
        tovi.push_back(std::move(run));
        QStringList plainArgs;
        for (int camera = 1; camera <= c.Cameras(); ++camera) {
            // Taken from the first of the program's runs in every round, so the plain viewer draws
            // the same rectangles each time. Tile i belongs to camera i + 1, in the order in which
            // the paths were passed above.
            const QRect& r = tovi.front().tiles[static_cast<std::size_t>(camera - 1)];
            plainArgs.push_back(
                QStringLiteral("--tile=%1,%2,%3,%4,%5")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(QString::fromStdString(stamped ? "http://" + address + "/" + c.Path(camera)
                                                        : world.nginx.Url("/" + c.Path(camera)))));
        }
        run = RunChild(world.plain, plainArgs, environment, world.xserver);
        if (!run.ok) {
            std::printf(
                "%s: the plain viewer gave no figures (%s)\n", qPrintable(c.Name()), qPrintable(run.failure));
            return;
        }
        plain.push_back(std::move(run));
    }
    // The age cases end here: they have figures of their own and no decode limit.
    if (stamped) {
        PrintAges(c, tovi, plain, *stamped);
        return;
    }
    std::vector<DecodeLimit> limits;
    double limitSum = 0;
    for (std::size_t i = 0; i < tovi.front().tiles.size(); ++i) {
        QRect device = tovi.front().tiles[i];
        // The child reports its tiles in logical pixels, but the picture has to cover device
        // pixels. At a ratio of 2 a tile of 1920x1080 needs 3840x2160. Elsewhere the ratio is 1
        // and nothing changes.
        device.setSize(device.size() * c.ratio);
        limits.push_back(FastestCoveringDecode(served[i], TileCover(device, c.picture)));
        limitSum += limits.back().ms;
    }
    const auto cpuPerDownload = [](const ChildRun& r) { return r.MsPerDownload(); };
    const auto cpuPerSecond = [](const ChildRun& r) { return r.MsPerSecond(); };
    const auto downloads = [](const ChildRun& r) { return r.DownloadsPerSecond(); };
    const auto shown = [](const ChildRun& r) { return r.ShownPerSecond(); };
    // Three cameras that show 75 pictures a second in total give 25 each, which makes single and
    // 2+1 layouts comparable.
    const auto shownPerCamera = [&c](const ChildRun& r) { return r.ShownPerSecond() / c.Cameras(); };
    const auto resident = [](const ChildRun& r) { return r.residentMiB; };
    const auto xserver = [](const ChildRun& r) { return r.XCpuMs() / r.Seconds(); };
    switch (c.kind) {
    case Kind::Unpaced:
        // The limit here is the mean over the tiles, to stand beside a cost per frame: limits of
        // 2, 2 and 4 ms give 2.67 ms.
        std::printf(
            "%s: tovi %.2f ms/frame %.1f fps %.1f MiB; plain %.2f ms/frame %.1f fps %.1f MiB; limit %.2f "
            "ms/frame; shown tovi %.1f/s plain %.1f/s\n",
            qPrintable(c.Name()), MedianOf(tovi, cpuPerDownload), MedianOf(tovi, downloads),
            MedianOf(tovi, resident), MedianOf(plain, cpuPerDownload), MedianOf(plain, downloads),
            MedianOf(plain, resident), limitSum / static_cast<double>(limits.size()), MedianOf(tovi, shown),
            MedianOf(plain, shown));
        break;
    case Kind::Paced:
        // Here the limit is the sum over the tiles times the frame rate, because every camera
        // delivers a picture in each interval and the figures are per second: limits of 2, 2 and 4
        // ms cost 8 ms for each interval.
        std::printf(
            "%s: tovi %.1f ms/s %.1f shown/s %.1f MiB; plain %.1f ms/s %.1f shown/s %.1f MiB; limit %.1f "
            "ms/s\n",
            qPrintable(c.Name()), MedianOf(tovi, cpuPerSecond), MedianOf(tovi, shownPerCamera),
            MedianOf(tovi, resident), MedianOf(plain, cpuPerSecond), MedianOf(plain, shownPerCamera),
            MedianOf(plain, resident), RotatingSite::kPacedFps * limitSum);
        break;
    case Kind::Ratio:
        std::printf("%s: tovi %.2f ms/frame sharp %s; plain %.2f ms/frame sharp %s\n", qPrintable(c.Name()),
            MedianOf(tovi, cpuPerDownload), qPrintable(Sharp(tovi)), MedianOf(plain, cpuPerDownload),
            qPrintable(Sharp(plain)));
        break;
    // Not reached, since age cases have returned above; it keeps the switch complete over Kind.
    case Kind::Age:
        break;
    }
    QStringList limitText;
    for (const DecodeLimit& limit : limits)
        limitText.push_back(QStringLiteral("%1 ms at %2/%3")
                                .arg(limit.ms, 0, 'f', 2)
                                .arg(limit.scale.num)
                                .arg(limit.scale.denom));
    const auto ui = [](const ChildRun& r) { return r.UiMsPerSecond(); };
    const auto workers = [](const ChildRun& r) { return r.WorkersMsPerSecond(); };
    const auto others = [](const ChildRun& r) { return r.OthersMsPerSecond(); };
    const auto anon = [](const ChildRun& r) { return r.anonMiB; };
    const auto file = [](const ChildRun& r) { return r.fileMiB; };
    const auto waiting = [](const ChildRun& r) { return r.WaitingMsPerSecond(); };
    std::printf(
        "  threads %s: tovi UI %.1f ms/s, workers %.1f ms/s (and %.1f ms/s ready but waiting for a core), "
        "others %.1f ms/s; plain UI %.1f ms/s, others %.1f ms/s; resident tovi %.1f MiB private + %.1f MiB "
        "files, plain %.1f + %.1f\n",
        qPrintable(c.Name()), MedianOf(tovi, ui), MedianOf(tovi, workers), MedianOf(tovi, waiting),
        MedianOf(tovi, others), MedianOf(plain, ui), MedianOf(plain, others), MedianOf(tovi, anon),
        MedianOf(tovi, file), MedianOf(plain, anon), MedianOf(plain, file));
    std::printf("  info %s: per tile downloads tovi %s/s plain %s/s, shown tovi %s/s plain %s/s; "
                "X server tovi %.1f ms/s plain %.1f ms/s; CPU tovi %.1f ms/s plain %.1f ms/s; limit %s\n",
        qPrintable(c.Name()), qPrintable(Join(tovi, &ChildRun::TileDownloads)),
        qPrintable(Join(plain, &ChildRun::TileDownloads)), qPrintable(Join(tovi, &ChildRun::TileShown)),
        qPrintable(Join(plain, &ChildRun::TileShown)), MedianOf(tovi, xserver), MedianOf(plain, xserver),
        MedianOf(tovi, cpuPerSecond), MedianOf(plain, cpuPerSecond),
        qPrintable(limitText.join(QStringLiteral(", "))));
    for (const auto& [side, runs] : {std::pair{"tovi", &tovi}, std::pair{"plain", &plain}}) {
        // The platform list set in main() lets Qt fall back from xcb to offscreen. Figures from
        // such a run involve no X server drawing, so the reader is told. Only the first round of
        // each side is looked at.
        if (runs->front().platform != u"xcb")
            std::printf("  note: %s ran on the %s platform: it could not use the display\n", side,
                qPrintable(runs->front().platform));
        for (const ChildRun& run : *runs)
            for (const QString& warning : run.warnings)
                std::printf("  %s\n", qPrintable(warning));
    }
    std::fflush(stdout);
}

} // namespace

// Takes one of three roles by its arguments: the measured child, the stream cases, or the bench
// that starts the children and prints the comparison.
int main(int argc, char** argv)
{
    // The program's side is this same executable started again. The test comes before the
    // QCoreApplication below, because Qt allows only one application object in a process and the
    // child's role must be entered without one.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tovi-child") == 0)
            return RunToviChild(argc, argv);
    }
    // Only the first six characters are compared, so every argument that begins with "stream" goes
    // there and never serves as a filter for the cases below.
    if (argc > 1 && std::strncmp(argv[1], "stream", 6) == 0)
        return tovi::bench::RunStreamCases(argc, argv);
    QCoreApplication app(argc, argv);
    const QString filter = app.arguments().value(1);
    if (!test::NginxFixture::Available()) {
        std::printf("nginx is not installed\n");
        return 1;
    }
    // Declared before the site and nginx so that it is destroyed after them; nginx serves from
    // this folder for the whole run.
    test::TempDir siteFolder;
    RotatingSite site(siteFolder.Path());
    test::NginxFixture nginx(siteFolder.Path(), RotatingSite::NginxConfig());
    if (!nginx.Running()) {
        std::printf("nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    MemoryTempFolder temp;
    if (!temp.Path()) {
        std::printf("no private folder under %s\n", qPrintable(temp.Parent()));
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both children are started alike, at normal priority; the program's workers lower
    // themselves.
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    // An X server is started only when there is no display to use. It also decides whether the
    // high-density cases can run, since those need screens of their own size.
    const bool ownServers
        = environment.value(QStringLiteral("DISPLAY")).isEmpty() && tovi::test::XvfbServer::Available();
    std::optional<tovi::test::XvfbServer> xvfb;
    if (ownServers) {
        xvfb.emplace(kWindow.width(), kWindow.height());
        // If the server did not come up, DISPLAY stays empty, and the lines below choose the
        // offscreen platform and report it.
        if (xvfb->Running())
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(xvfb->Display()));
    }
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    // xcb when the display takes the window; a child that cannot use it falls back.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb;offscreen"));
    if (display.isEmpty())
        std::printf("display: none (no $DISPLAY and no Xvfb): offscreen\n");
    else
        std::printf("display: %s%s\n", qPrintable(display),
            xvfb && xvfb->Running() ? " (Xvfb started by bench_viewer; its CPU is added to each side)"
                                    : " (not ours: the X server's CPU is left out)");
    std::printf(
        "window %dx%d; warm-up %d ms, then %d ms measured; %d rounds tovi, plain interleaved, medians; "
        "CPU of each child's whole process plus the X server; nginx %s; temporary files in %s; %d cores, "
        "load average %s\n",
        kWindow.width(), kWindow.height(), kWarmUpMs, kMeasureMs, kRounds, nginx.Address().c_str(),
        qPrintable(*temp.Path()), QThread::idealThreadCount(), qPrintable(LoadAverage()));
    std::fflush(stdout);

    // The plain viewer is looked for beside this executable.
    const QString binFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    // The process id is passed on only for a server started here; otherwise -1 makes its CPU count
    // as 0.
    World world{site, nginx, *temp.Path(), environment, xvfb && xvfb->Running() ? xvfb->Pid() : -1,
        QCoreApplication::applicationFilePath(), binFolder + QStringLiteral("/plain_viewer")};
    const auto run = [&](const Case& c, World& on) {
        if (filter.isEmpty() || c.Name().contains(filter))
            RunCase(c, on);
    };
    // 3 sizes, 2 layouts and 2 ways of serving make 12 unpaced cases; the loops below add 6 paced
    // and 4 age cases.
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080), QSize(2592, 1944)})
        for (const bool layout : {false, true})
            for (const bool changing : {true, false})
                run(Case{Kind::Unpaced, picture, layout, changing}, world);
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080), QSize(2592, 1944)})
        for (const bool layout : {false, true})
            run(Case{Kind::Paced, picture, layout}, world);
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080)})
        for (const bool layout : {false, true})
            run(Case{Kind::Age, picture, layout}, world);
    // A high-density screen: the same logical window at a pixel ratio on a screen of as many
    // device pixels, an X server of its own.
    for (const double ratio : {2.0, 1.5}) {
        const Case c{Kind::Ratio, QSize(1920, 1080), false, true, ratio};
        // The filter is checked here and not through run(), so that no X server is started for a
        // case that is not selected.
        if (!filter.isEmpty() && !c.Name().contains(filter))
            continue;
        if (!ownServers) {
            std::printf("%s: skipped (needs an Xvfb of its own)\n", qPrintable(c.Name()));
            continue;
        }
        // A ratio of 1.5 needs a screen of 2880x1620 and a ratio of 2 one of 3840x2160 for the
        // same logical window. The server lasts for one pass of the loop and so outlives the
        // children that use it.
        tovi::test::XvfbServer dense(qRound(kWindow.width() * ratio), qRound(kWindow.height() * ratio));
        World on = world;
        on.environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(dense.Display()));
        // The CPU of this server has to be counted, not that of the one started for the other
        // cases.
        on.xserver = dense.Pid();
        RunCase(c, on);
    }
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    return 0;
}
