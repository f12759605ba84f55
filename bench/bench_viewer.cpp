// What a user gets: the program's viewer window with its workers, against a plain Qt viewer
// written the obvious way, each in a child process of its own on an X server (its own Xvfb
// when there is no display), both fed by nginx on loopback; and the decode limit of the same
// bytes. CPU is each child's whole process (every thread; not the X server's) over a fixed
// window after a warm-up, per frame drawn. Prints one line per case; an argument runs only the
// cases whose name contains it (e.g. "1920x1080 2+1").

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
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

#include "bench/support/DecodeLimit.h"
#include "bench/support/MemoryTempFolder.h"
#include "bench/support/RotatingSite.h"
#include "bench/support/StreamCases.h"
#include "bench/support/ToviChild.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"

using namespace tovi;
using namespace tovi::bench;

namespace {

constexpr QSize kWindow(1920, 1080);
constexpr int kWarmUpMs = 1500;
constexpr int kMeasureMs = 4000;
constexpr int kChildSlackMs = 60000; // beyond warm-up and window, for a start on a busy machine

struct Reading {
    double wall = 0;
    double cpu = 0;
    std::vector<double> frames;
};

struct ChildRun {
    bool ok = false;
    QString platform;
    std::vector<QRect> tiles;
    Reading start, end;
    double residentMiB = 0;
    QStringList warnings;
    QString failure;

    double Seconds() const { return end.wall - start.wall; }
    double Frames(std::size_t tile) const { return end.frames[tile] - start.frames[tile]; }
    double AllFrames() const
    {
        double sum = 0;
        for (std::size_t i = 0; i < end.frames.size(); ++i)
            sum += Frames(i);
        return sum;
    }
    double MsPerFrame() const { return AllFrames() > 0 ? (end.cpu - start.cpu) * 1000.0 / AllFrames() : 0; }
    double Fps() const { return AllFrames() / Seconds(); }
    double TileFps(std::size_t tile) const { return Frames(tile) / Seconds(); }
};

std::optional<Reading> ParseReading(const QStringList& words)
{
    if (words.size() < 4)
        return std::nullopt;
    Reading reading{words[2].toDouble(), words[3].toDouble(), {}};
    for (qsizetype i = 4; i < words.size(); ++i)
        reading.frames.push_back(words[i].toDouble());
    return reading;
}

/// Runs a child to the end of its window and reads its resident size then; the child is ended
/// after that.
ChildRun RunChild(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
{
    ChildRun run;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program,
        args
            + QStringList{QStringLiteral("--window=%1x%2").arg(kWindow.width()).arg(kWindow.height()),
                QStringLiteral("--warmup=%1").arg(kWarmUpMs),
                QStringLiteral("--measure=%1").arg(kMeasureMs)});
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    while (!done && clock.elapsed() < kWarmUpMs + kMeasureMs + kChildSlackMs) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) {
            if (child.state() == QProcess::NotRunning)
                break;
            continue;
        }
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            const QString first = words.value(0);
            if (first == u"ready") {
                run.platform = words.value(1);
                for (qsizetype i = 2; i < words.size(); ++i) {
                    const QStringList n = words[i].split(u',');
                    run.tiles.emplace_back(
                        n.value(0).toInt(), n.value(1).toInt(), n.value(2).toInt(), n.value(3).toInt());
                }
            } else if (first == u"meter" && words.value(1) == u"start") {
                run.start = ParseReading(words).value_or(Reading{});
            } else if (first == u"meter" && words.value(1) == u"end") {
                run.end = ParseReading(words).value_or(Reading{});
                run.residentMiB = test::ResidentMiB(static_cast<int>(child.processId()));
                child.write("checks\n");
            } else if (first == u"warning:") {
                run.warnings.push_back(line);
            } else if (first == u"done") {
                done = true;
            }
        }
    }
    run.ok = !run.end.frames.empty() && run.end.frames.size() == run.start.frames.size()
        && run.end.frames.size() == run.tiles.size() && run.Seconds() > 0;
    if (!run.ok)
        run.failure = QString::fromUtf8(child.readAllStandardError()).trimmed();
    child.kill();
    child.waitForFinished(10000);
    return run;
}

/// The first figure of /proc/loadavg: idle-priority threads get only what the rest leaves.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(file.readLine()).section(u' ', 0, 0);
}

struct Case {
    QSize picture;
    bool layout = false;
    bool changing = true;

    QString Name() const
    {
        return QStringLiteral("viewer %1x%2 %3 %4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(layout ? QStringLiteral("2+1") : QStringLiteral("single"))
            .arg(changing ? QStringLiteral("changing") : QStringLiteral("unchanged"));
    }
    int Cameras() const { return layout ? 3 : 1; }
    std::string Path(int camera) const
    {
        return changing ? RotatingSite::ChangingPath(picture, camera)
                        : RotatingSite::UnchangedPath(picture, camera);
    }
};

struct World {
    RotatingSite& site;
    test::NginxFixture& nginx;
    QString temp;
    QProcessEnvironment environment;
    QString self;
    QString plain;
};

void PrintTileFigures(
    const Case& c, const ChildRun& tovi, const ChildRun& plain, const std::vector<DecodeLimit>& limits)
{
    const auto rates = [](const ChildRun& run) {
        QStringList fps;
        for (std::size_t i = 0; i < run.tiles.size(); ++i)
            fps.push_back(QString::number(run.TileFps(i), 'f', 1));
        return fps.join(u'/');
    };
    QStringList limitText;
    for (const DecodeLimit& limit : limits)
        limitText.push_back(QStringLiteral("%1 ms at %2/%3")
                                .arg(limit.ms, 0, 'f', 2)
                                .arg(limit.scale.num)
                                .arg(limit.scale.denom));
    const double top = (tovi.TileFps(0) + tovi.TileFps(1)) / 2;
    const QString bottom
        = top > 0 ? QStringLiteral("%1%").arg(100.0 * tovi.TileFps(2) / top, 0, 'f', 0) : QStringLiteral("-");
    std::printf("  info %s tiles (top left/top right/bottom): tovi %s fps (bottom at %s of the top tiles); "
                "plain %s fps; "
                "limit %s\n",
        qPrintable(c.Name()), qPrintable(rates(tovi)), qPrintable(bottom), qPrintable(rates(plain)),
        qPrintable(limitText.join(QStringLiteral(", "))));
}

void RunCase(const Case& c, World& world)
{
    std::vector<std::vector<std::vector<std::uint8_t>>> served;
    QStringList toviArgs{QStringLiteral("--tovi-child"), QStringLiteral("--temp=") + world.temp,
        QStringLiteral("--address=") + QString::fromStdString(world.nginx.Address())};
    for (int camera = 1; camera <= c.Cameras(); ++camera) {
        const auto& pictures = world.site.Pictures(c.picture, camera);
        served.push_back(c.changing ? pictures : std::vector<std::vector<std::uint8_t>>{pictures.front()});
        toviArgs.push_back(QStringLiteral("--path=") + QString::fromStdString(c.Path(camera)));
    }
    const ChildRun tovi = RunChild(world.self, toviArgs, world.environment);
    if (!tovi.ok) {
        std::printf(
            "%s: the program's side gave no figures (%s)\n", qPrintable(c.Name()), qPrintable(tovi.failure));
        return;
    }
    QStringList plainArgs;
    for (int camera = 1; camera <= c.Cameras(); ++camera) {
        const QRect& r = tovi.tiles[static_cast<std::size_t>(camera - 1)];
        plainArgs.push_back(QStringLiteral("--tile=%1,%2,%3,%4,%5")
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())
                                .arg(QString::fromStdString(world.nginx.Url("/" + c.Path(camera)))));
    }
    const ChildRun plain = RunChild(world.plain, plainArgs, world.environment);
    if (!plain.ok) {
        std::printf(
            "%s: the plain viewer gave no figures (%s)\n", qPrintable(c.Name()), qPrintable(plain.failure));
        return;
    }
    std::vector<DecodeLimit> limits;
    double limitSum = 0;
    for (std::size_t i = 0; i < tovi.tiles.size(); ++i) {
        limits.push_back(FastestCoveringDecode(served[i], TileCover(tovi.tiles[i], c.picture)));
        limitSum += limits.back().ms;
    }
    std::printf("%s: tovi %.2f ms/frame %.1f fps %.1f MiB; plain %.2f ms/frame %.1f fps %.1f MiB; limit %.2f "
                "ms/frame\n",
        qPrintable(c.Name()), tovi.MsPerFrame(), tovi.Fps(), tovi.residentMiB, plain.MsPerFrame(),
        plain.Fps(), plain.residentMiB, limitSum / static_cast<double>(limits.size()));
    if (c.layout)
        PrintTileFigures(c, tovi, plain, limits);
    for (const auto& [side, run] : {std::pair{"tovi", &tovi}, std::pair{"plain", &plain}}) {
        if (run->platform != u"xcb")
            std::printf("  note: %s ran on the %s platform: it could not use the display\n", side,
                qPrintable(run->platform));
    }
    for (const ChildRun* run : {&tovi, &plain}) {
        for (const QString& warning : run->warnings)
            std::printf("  %s\n", qPrintable(warning));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tovi-child") == 0)
            return RunToviChild(argc, argv);
    }
    if (argc > 1 && std::strncmp(argv[1], "stream", 6) == 0)
        return tovi::bench::RunStreamCases(argc, argv);
    QCoreApplication app(argc, argv);
    const QString filter = app.arguments().value(1);
    if (!test::NginxFixture::Available()) {
        std::printf("nginx is not installed\n");
        return 1;
    }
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
    std::optional<tovi::test::XvfbServer> xvfb;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty() && tovi::test::XvfbServer::Available()) {
        xvfb.emplace(kWindow.width(), kWindow.height());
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
            xvfb && xvfb->Running() ? " (Xvfb started by bench_viewer)" : "");
    std::printf("window %dx%d; warm-up %d ms, then %d ms measured; CPU of each child's whole process; "
                "nginx %s; temporary files in %s; %d cores, load average %s\n",
        kWindow.width(), kWindow.height(), kWarmUpMs, kMeasureMs, nginx.Address().c_str(),
        qPrintable(*temp.Path()), QThread::idealThreadCount(), qPrintable(LoadAverage()));
    std::fflush(stdout);

    const QString binFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    World world{site, nginx, *temp.Path(), environment, QCoreApplication::applicationFilePath(),
        binFolder + QStringLiteral("/plain_viewer")};
    for (const QSize picture : {QSize(640, 480), QSize(1920, 1080), QSize(2592, 1944)}) {
        for (const bool layout : {false, true}) {
            for (const bool changing : {true, false}) {
                const Case c{picture, layout, changing};
                if (!filter.isEmpty() && !c.Name().contains(filter))
                    continue;
                RunCase(c, world);
            }
        }
    }
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    return 0;
}
