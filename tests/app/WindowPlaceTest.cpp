// The tree window keeps its place under a real window manager (openbox on Xvfb): the place saved
// is the frame's, and the next start puts the frame there again, so it does not creep by the
// title bar's height at each start.
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include "tests/support/ProcessStatus.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {
namespace {

QProcessEnvironment OnServer(const XvfbServer& server, const std::filesystem::path& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const std::string& entry : server.Environment()) {
        // Split at the first equals sign, so a value that holds another one stays whole:
        // DISPLAY=:5 gives DISPLAY and :5.
        const auto equals = entry.find('=');
        env.insert(QString::fromStdString(entry.substr(0, equals)),
            QString::fromStdString(entry.substr(equals + 1)));
    }
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(runtime.string()));
    return env;
}

struct Place {
    int x, y, width, height;
    bool operator==(const Place&) const = default;
};

// Lets GoogleTest print a differing place readably, as 100,80 300x400.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << p.x << "," << p.y << " " << p.width << "x" << p.height;
}

// A missing file or key reads as -1, so three runs that saved nothing fail the checks for zero or
// more instead of passing as equal.
Place ReadPlace(const std::filesystem::path& ini)
{
    QSettings file(QString::fromStdString(ini.string()), QSettings::IniFormat);
    return {file.value(QStringLiteral("Tree/X"), -1).toInt(),
        file.value(QStringLiteral("Tree/Y"), -1).toInt(),
        file.value(QStringLiteral("Tree/Width"), -1).toInt(),
        file.value(QStringLiteral("Tree/Height"), -1).toInt()};
}

/// One start of the program: up until the window manager has framed its window, then ended as
/// a logout ends it.
void RunOnce(const std::filesystem::path& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(process.waitForStarted(10000));
    const qint64 pid = process.processId();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Before the program has its own handler, SIGTERM would end it at once by default, without its
    // normal shutdown.
    while (std::chrono::steady_clock::now() < deadline
        && !(CatchesSignal(pid, SIGTERM) && WaitsInEventLoop(pid)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(CatchesSignal(pid, SIGTERM)) << "the program never got to its event loop";
    // The window manager frames the window after it maps, on its own time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    const bool finished = process.waitForFinished(20000);
    // Killed before the assertion, which returns from the function; the result of the wait is
    // kept, so the run still counts as failed.
    if (!finished)
        process.kill();
    ASSERT_TRUE(finished);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(WindowPlace, TheTreeWindowKeepsItsPlaceUnderAWindowManagerAcrossStarts)
{
    ASSERT_TRUE(XvfbServer::Available()) << "scripts/setup installs xvfb";
    ASSERT_TRUE(WindowManager::Available()) << "scripts/setup installs openbox";
    XvfbServer server(1280, 1024);
    ASSERT_TRUE(server.Running());
    TempDir top;
    const std::filesystem::path runtime = top / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const QProcessEnvironment env = OnServer(server, runtime);

    // Up before the first start, so that each window gets its frame. Declared after the server, it
    // is also destroyed before it.
    WindowManager manager(server.Display(), (top / "openbox.log").string());
    ASSERT_TRUE(manager.Running()) << "openbox did not take the screen";

    struct Case {
        const char* what;
        const char* ini; // nullptr: a first start
    };
    for (const Case& c : {Case{"a place from the last run", "[Tree]\nX=100\nY=80\nWidth=300\nHeight=400\n"},
             Case{"a first start", nullptr}}) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so the first start does not find the other case's Tovi.ini.
        const std::filesystem::path dir = top / (c.ini ? "placed" : "first");
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file(BinDir() / "tovi", dir / "tovi");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program starts.
        if (c.ini)
            std::ofstream(dir / "Tovi.ini") << c.ini;
        std::vector<Place> places;
        for (int start = 0; start < 3; ++start) {
            // A fatal failure inside RunOnce leaves only that function; this stops the test before
            // it reads a stale place.
            ASSERT_NO_FATAL_FAILURE(RunOnce(dir / "tovi", env));
            places.push_back(ReadPlace(dir / "Tovi.ini"));
        }
        if (c.ini) {
            // The given place must survive even the first run. It ends at 400,480, well inside the
            // 1280x1024 screen, so nothing needs to move it to fit.
            EXPECT_EQ(places[0], (Place{100, 80, 300, 400}));
        }
        EXPECT_GE(places[0].x, 0);
        EXPECT_GE(places[0].y, 0);
        // Both later places are compared with the first one, so small shifts cannot add up unseen.
        EXPECT_EQ(places[1], places[0]);
        EXPECT_EQ(places[2], places[0]);
    }
}

} // namespace
} // namespace tovi::test
