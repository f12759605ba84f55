// Cameras that fail and come back: reconnect, the tile's banner, the pause after answers that
// are no pictures, the frame-rate cap and what a save keeps. Banners are read back from the
// surface and compared with a banner drawn the same way.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/net/HttpClient.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/TempFolder.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AuthScheme;
using test::JpegOf;
using test::NamesIn;
using test::Near;
using test::ScriptedAnswer;
using test::ShownBanner;
using test::TempDir;
using test::TestCameraServer;
using test::WaitFor;

// The cameras serve kSky and kGrass pictures, so the colour at the tile's centre tells which
// answer is on screen. JPEG changes colours slightly, so these two are compared through Near.
// kAmber and kBannerFill are compared exactly.
const QColor kSky(30, 140, 220);
const QColor kGrass(40, 180, 60);
const QColor kAmber(255, 176, 0);
const QColor kBannerFill(40, 40, 40);
const QRect kTile(0, 0, 480, 640);
constexpr std::chrono::milliseconds kStopWait{2000}; // the viewer's stop wait

// A test cannot know which second the worker has just drawn, so it offers ShownBanner each text
// from 0:00 to 1:59 and takes the one that matches. For s = 65 the text ends in 1:05: 65 / 60 is
// 1, and 65 % 60 is 5, padded to two digits. An outage of two minutes or more would match nothing.
std::vector<QString> NoConnectionTexts()
{
    std::vector<QString> texts;
    for (int s = 0; s < 120; ++s)
        texts.push_back(QStringLiteral("Нет связи %1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
    return texts;
}

// Looks at one pixel, the banner's top left corner, so it answers for a banner with whatever text.
// It holds as long as no test picture has exactly kBannerFill there; kSky and kGrass are far from
// it. To check the wording, use ShownBanner.
bool ShowsBanner(const DrawingSurface& surface, const QRect& tile)
{
    return surface.Copy().pixelColor(DrawingSurface::BannerRect(tile).topLeft()) == kBannerFill;
}

// Tests change m_env first and call StartWorker after, because the worker is created with m_env as
// it stands then.
class CameraComesBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no worker runs without
        // the private temp folder.
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_program = test::MakeProgramFolder(m_dir.Path());
        // Short limits let a dead or silent camera fail within the time the tests wait.
        m_env.httpLimits->connectTimeout = 2000ms;
        m_env.httpLimits->stallTime = 2s;
        // Explicit settings keep the tests independent of a settings file. The test about the
        // missing file resets them again.
        m_env.view = ViewSettings{};
        // The hook holds a pointer to the fixture, so no worker may outlive it.
        m_env.cycleDone = [this] { ++m_cycles; };
        m_picture = JpegOf(QSize(640, 480), kSky);
    }

    // A failed ASSERT leaves a test body before its StopAndWait, so workers are ended here as
    // well, while the members their hooks use still exist. The abort state is reset after that,
    // for the next test.
    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
    }

    // The before hook runs between Create and Start. Callbacks, capture settings and save flags
    // set there are in place for the first cycle; set after the return, they could miss it. Start
    // is checked with EXPECT because GoogleTest's ASSERT macros need a function returning void.
    std::shared_ptr<CToviThread> StartWorker(const std::string& url, const QString& user = {},
        const QString& password = {}, std::function<void(CToviThread&)> before = {})
    {
        auto worker = CToviThread::Create(
            &m_viewer, m_surface, QString::fromStdString(url), user, password, 1, kTile, m_env);
        if (before)
            before(*worker);
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    // Sets the stop flag and polls until the worker has ended. False means that the limit ran out
    // and the worker may still be running. Tests about a prompt stop pass kStopWait in place of
    // the generous default.
    static bool StopAndWait(const std::shared_ptr<CToviThread>& worker, std::chrono::milliseconds limit = 10s)
    {
        worker->m_bStop = true;
        return WaitFor([&] { return worker->IsEnded(); }, limit);
    }

    QColor At(QPoint point) const { return m_surface->Copy().pixelColor(point); }

    TempDir m_dir;
    QString m_program;
    CaptureEnvironment m_env;
    // Atomic because the test body reads it while a running worker may be counting.
    std::atomic<int> m_cycles{0};
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(kTile.size());
    std::string m_picture;
    // The middle of kTile: 480 / 2 and 640 / 2.
    const QPoint m_centre{240, 320};
    // A point inside the state mark: amber while the worker waits to try again, pure red once it
    // has given up.
    const QPoint m_mark{6, 6};
};

TEST_F(CameraComesBackTest, ReconnectOnBringsThePictureBackAfterTenSecondsDownWithoutAnyAction)
{
    m_env.view->reconnect = true; // the real back-off: 1, 2, 4, 8 s
    // Held by pointer so that the test can destroy the server halfway through.
    auto camera = std::make_unique<TestCameraServer>();
    // Kept for later: the worker goes on asking the same URL, so the second server must listen on
    // this same port.
    const std::uint16_t port = camera->Port();
    camera->Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(camera->Url("/snap.jpg"));
    ASSERT_TRUE(WaitFor([&] { return Near(At(m_centre), kSky); }));

    camera.reset(); // refuses connections from now on
    const auto down = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return ShownBanner(*m_surface, kTile, NoConnectionTexts()).has_value(); }));
    EXPECT_TRUE(Near(At(m_centre), kSky)) << "the tile keeps its last picture";
    EXPECT_TRUE(WaitFor([&] { return At(m_mark) == kAmber; })) << "the mark shows the retry state";
    EXPECT_FALSE(worker->IsEnded());
    // Counted from the moment the camera went down, so the time the checks above took is part of
    // the ten seconds.
    std::this_thread::sleep_until(down + 10s);

    TestCameraServer back(port);
    // Another colour than before; with kSky the kept picture would pass for a new one.
    back.Serve("/snap.jpg", ScriptedAnswer::Ok(JpegOf(QSize(640, 480), kGrass)));
    // The back-off after 10 s down is at most 8 s (+20%): the picture is back well within 30 s.
    ASSERT_TRUE(WaitFor([&] { return Near(At(m_centre), kGrass); }, 30s));
    EXPECT_TRUE(WaitFor([&] { return !ShowsBanner(*m_surface, kTile); }))
        << "the first picture removes the banner";
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(StopAndWait(worker));
}

TEST_F(CameraComesBackTest, WithoutTheExtensionFileALostCameraEndsTheWorkerAsBefore)
{
    // The program's own settings, read from a Tovi.ini that does not exist.
    m_env.view.reset();
    Extension().Open(QString::fromStdString((m_dir / "Tovi.ini").string()));
    // A server is started just to obtain a free port and is destroyed at the end of the block, so
    // connections to that port are refused.
    std::uint16_t port = 0;
    {
        TestCameraServer gone;
        port = gone.Port();
    }
    auto worker = StartWorker("http://127.0.0.1:" + std::to_string(port) + "/snap.jpg");
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); })) << "the worker stops itself";
    EXPECT_TRUE(worker->m_bStop);
    EXPECT_FALSE(ShowsBanner(*m_surface, kTile));
    EXPECT_EQ(At(m_mark), QColor(255, 0, 0));
    // One failed attempt was enough, with no second try before the end.
    EXPECT_EQ(m_cycles, 1);
    // A camera that comes back gets no request: only continue would start a new worker.
    TestCameraServer back(port);
    // Passes by waiting the full 1.5 s without a request. The server starts after the worker has
    // ended, so a request here would mean that something still polls.
    EXPECT_FALSE(back.WaitForRequests(1, 1500ms));
    Extension().Open(QString());
}

// The server takes the request and stays silent, so no refused connection reports the failure; the
// 2 s stall time from SetUp has to end the wait.
TEST_F(CameraComesBackTest, AHangingCameraIsCutOffAndAskedAgainWithReconnectOn)
{
    m_env.view->reconnect = true;
    // A small unit keeps the back-off short, so the waits below are spent mostly on stalls.
    m_env.backOffUnit = 50ms;
    TestCameraServer camera;
    ScriptedAnswer silence;
    silence.neverAnswer = true;
    camera.Serve("/snap.jpg", silence);
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    ASSERT_TRUE(
        WaitFor([&] { return ShownBanner(*m_surface, kTile, NoConnectionTexts()).has_value(); }, 30s));
    EXPECT_TRUE(camera.WaitForRequests(2, 30s)) << "asked again after the stall";
    EXPECT_FALSE(worker->IsEnded());
    // Replaces the script of the running server. A request already left in silence must stall
    // first, hence the long limit below.
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    EXPECT_TRUE(WaitFor([&] { return Near(At(m_centre), kSky) && !ShowsBanner(*m_surface, kTile); }, 30s));
    EXPECT_TRUE(StopAndWait(worker));
}

// The wait is far longer than kStopWait, so the test passes only if the stop flag interrupts it.
// Amber is awaited first to be sure that the worker is in the back-off and not still connecting.
TEST_F(CameraComesBackTest, StopDuringABackOffEndsTheWorkerWithinTheStopWait)
{
    m_env.view->reconnect = true;
    m_env.backOffUnit = 20s; // the first wait alone is 16-24 s
    std::uint16_t port = 0;
    {
        TestCameraServer gone;
        port = gone.Port();
    }
    auto worker = StartWorker("http://127.0.0.1:" + std::to_string(port) + "/snap.jpg");
    ASSERT_TRUE(WaitFor([&] { return At(m_mark) == kAmber; })) << "waiting to try again";
    EXPECT_TRUE(StopAndWait(worker, kStopWait));
    // Stopping must not set off one more attempt.
    EXPECT_EQ(m_cycles, 1);
}

struct FaultCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits.
    const char* name;
    std::function<void(TestCameraServer&)> script;
    // UTF-8, and the whole text: the tile must show exactly this banner.
    const char* banner;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class FaultBannerTest : public CameraComesBackTest, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(FaultBannerTest, TheTileSaysWhyAndTheSnapshotSavesNothing)
{
    // Short pauses, so the three cycles awaited below pass quickly.
    m_env.backOffUnit = 20ms;
    TestCameraServer camera;
    GetParam().script(camera);
    std::mutex guard;
    std::vector<SaveNotice> notices;
    // The wrong password matters in the WrongPassword case alone; the other servers do not ask for
    // one.
    auto worker = StartWorker(
        camera.Url("/snap.jpg"), QStringLiteral("admin"), QStringLiteral("wrong"), [&](CToviThread& w) {
            w.SetSaveCallback([&](const SaveNotice& notice) {
                // The callback may run on the worker's thread while the test owns the list, so
                // both sides take the lock.
                std::lock_guard lock(guard);
                notices.push_back(notice);
            });
            w.SetCapture(QStringLiteral("Gate"), m_program);
            w.m_bSaveNext = true;
            // Both ways of saving are on, so an empty folder at the end shows that neither wrote a
            // file.
            w.m_bSaveEvery = true;
        });
    const QString expected = QString::fromUtf8(GetParam().banner);
    ASSERT_TRUE(WaitFor([&] { return ShownBanner(*m_surface, kTile, {expected}).has_value(); }))
        << "banner " << GetParam().banner;
    // Several faulty cycles have to pass, or a notice repeated on each of them would go unseen.
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 3; }));
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(StopAndWait(worker));
    EXPECT_EQ(NamesIn(m_dir / "program"), std::vector<std::string>{}) << "no error page saved as a picture";
    EXPECT_FALSE(worker->m_bSaveNext) << "the snapshot is answered at once: no picture yet";
    std::lock_guard lock(guard);
    // The one notice answers the snapshot request. Saving each frame stays silent about cycles
    // that brought no picture.
    ASSERT_EQ(notices.size(), 1u) << "told once";
    EXPECT_TRUE(notices.front().file.isEmpty());
}

// The cases fall into three groups: HTTP statuses, which the banner names by number; answers with
// status 200 whose body is no picture, even an empty one; and answers that would never finish, by
// size or by redirects. The last lambda turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(Answers, FaultBannerTest,
    ::testing::Values(FaultCase{"WrongPassword",
                          [](TestCameraServer& c) { c.RequireAuth(AuthScheme::Basic, "admin", "right"); },
                          "HTTP 401: неверный пользователь или пароль"},
        FaultCase{"Forbidden",
            [](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Status(403, "no")); },
            "HTTP 403: неверный пользователь или пароль"},
        FaultCase{"NotFound",
            [](TestCameraServer& c) {
                c.Serve("/snap.jpg", ScriptedAnswer::Status(404, "<html>gone</html>"));
            },
            "HTTP 404: нет такого ресурса на камере"},
        FaultCase{"ServerError",
            [](TestCameraServer& c) {
                c.Serve("/snap.jpg", ScriptedAnswer::Status(500, "<html>oops</html>"));
            },
            "HTTP 500: ошибка камеры"},
        FaultCase{"ErrorPageWithOk",
            [](TestCameraServer& c) {
                c.Serve("/snap.jpg", ScriptedAnswer::Ok("<html>camera busy</html>", "text/html"));
            },
            "ответ камеры — не JPEG"},
        FaultCase{"EmptyBody", [](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Ok("")); },
            "ответ камеры — не JPEG"},
        FaultCase{"ClaimsTenGigabytes",
            [](TestCameraServer& c) {
                ScriptedAnswer huge = ScriptedAnswer::Ok("0123456789abcdef");
                // The server's own length is left out so that the header added below is the one
                // the client sees. It claims 10 * 1024 * 1024 * 1024 bytes, and the body has no
                // end, so the worker must give up because of the size.
                huge.sendContentLength = false;
                huge.endlessBody = true;
                huge.headers.emplace_back("Content-Length", "10737418240");
                c.Serve("/snap.jpg", huge);
            },
            "кадр больше допустимого размера"},
        FaultCase{"RedirectLoop",
            [](TestCameraServer& c) { c.Serve("/snap.jpg", ScriptedAnswer::Redirect(c.Url("/snap.jpg"))); },
            "слишком много перенаправлений"}),
    [](const auto& param) { return std::string(param.param.name); });

// Pauses vary by 20%, so the earliest starts are 0.8 s, then 0.8 + 1.6 = 2.4 s, then 2.4 + 3.2 =
// 5.6 s. At the latest the third cycle starts at 1.2 + 2.4 = 3.6 s, after the 3.5 s sleep. That is
// why the counts have upper bounds and no exact value.
TEST_F(CameraComesBackTest, AWrongPasswordIsAskedAgainOnlyAfterAGrowingPause)
{
    TestCameraServer camera; // the real pause: 1, 2, 4 s
    camera.RequireAuth(AuthScheme::Basic, "admin", "right");
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(camera.Url("/snap.jpg"), QStringLiteral("admin"), QStringLiteral("wrong"));
    ASSERT_TRUE(camera.WaitForRequests(1, 10s));
    std::this_thread::sleep_for(3500ms);
    // Cycles start at 0, >= 0.8 s and >= 2.4 s; the next one not before 5.6 s. Each costs at
    // most two requests (the challenge, then the answer).
    EXPECT_LE(m_cycles, 3);
    EXPECT_LE(camera.RequestCount(), 6u);
    EXPECT_FALSE(worker->IsEnded());
    EXPECT_TRUE(StopAndWait(worker, kStopWait)) << "the pause ends at once on stop";
}

TEST_F(CameraComesBackTest, TheFirstPictureEndsThePauseAndTheBanner)
{
    m_env.backOffUnit = 20ms;
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Status(503, "busy"));
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    ASSERT_TRUE(WaitFor([&] {
        return ShownBanner(*m_surface, kTile, {QStringLiteral("HTTP 503: ошибка камеры")}).has_value();
    }));
    // The worker is not told of the change; it finds the picture at its next request after the
    // pause.
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    ASSERT_TRUE(WaitFor([&] { return Near(At(m_centre), kSky) && !ShowsBanner(*m_surface, kTile); }));
    // Pictures come back to back again: no pause is left.
    const int cycles = m_cycles;
    // Counted from the value just read, because the faulty cycles are in m_cycles too.
    EXPECT_TRUE(WaitFor([&] { return m_cycles >= cycles + 20; }));
    EXPECT_TRUE(StopAndWait(worker));
}

TEST_F(CameraComesBackTest, TheCapKeepsRequestsAndSavedFramesToNPerSecond)
{
    m_env.view->frameCap = 5;
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    std::atomic<int> saved{0};
    const auto start = std::chrono::steady_clock::now();
    auto worker = StartWorker(camera.Url("/snap.jpg"), {}, {}, [&](CToviThread& w) {
        w.SetSaveCallback([&](const SaveNotice& notice) {
            // Notices without a file report a failure and are not counted.
            if (!notice.file.isEmpty())
                ++saved;
        });
        w.SetCapture(QStringLiteral("Gate"), m_program);
        w.m_bSaveEvery = true;
    });
    ASSERT_TRUE(camera.WaitForRequests(11, 20s));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(StopAndWait(worker, kStopWait)) << "the cap's wait ends at once on stop";
    // Eleven requests at five a second need at least two seconds.
    EXPECT_GE(elapsed, 2s);
    EXPECT_GE(saved, 1);
    EXPECT_LE(static_cast<std::size_t>(saved), camera.RequestCount());
    // Compared after the stop, when both numbers stand still. Equality shows that no frame
    // overwrote another and that none was saved without a notice.
    EXPECT_EQ(NamesIn(m_dir / "program").size(), static_cast<std::size_t>(saved));
}

// A camera answering in a millisecond is asked once per refresh of a 50 Hz screen, not thousands
// of times a second; one slower than the screen would be asked back to back as before.
TEST_F(CameraComesBackTest, AFastCameraIsAskedOncePerRefreshOfTheScreen)
{
    // 20000 microseconds are 20 ms, one refresh at 50 Hz.
    m_surface->SetRefreshInterval(std::chrono::microseconds(20000));
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    // Lets the start-up pass before the counting begins.
    ASSERT_TRUE(camera.WaitForRequests(3, 10s));
    const std::size_t before = camera.RequestCount();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    const std::size_t asked = camera.RequestCount() - before;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The clock is read after the second count, so the time covers the sleep in full. For 2 s the
    // limit is 2000 / 20 + 2 = 102; the extra two allow for requests at either end. The lower
    // limit of 10 is loose on purpose, for slow machines.
    EXPECT_LE(asked, static_cast<std::size_t>(elapsed / 20ms) + 2) << "at most one request per 20 ms";
    EXPECT_GE(asked, 10u) << "and still asked again and again";
    EXPECT_TRUE(StopAndWait(worker));
}

// The camera answers correctly throughout; the age appears because the bytes do not change, and a
// picture with other bytes removes it.
TEST_F(CameraComesBackTest, AgeShowsWhenTheSameBytesKeepComing)
{
    m_env.view->showAge = true;
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    ASSERT_TRUE(WaitFor([&] { return Near(At(m_centre), kSky); }));
    EXPECT_FALSE(ShowsBanner(*m_surface, kTile));
    std::vector<QString> ages;
    // The list starts at 0:05, so an age shown earlier would not be accepted as a match.
    for (int s = 5; s < 90; ++s)
        ages.push_back(QStringLiteral("Кадр %1:%2 назад").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(WaitFor([&] { return ShownBanner(*m_surface, kTile, ages).has_value(); }, 30s));
    camera.Serve("/snap.jpg", ScriptedAnswer::Ok(JpegOf(QSize(640, 480), kGrass)));
    EXPECT_TRUE(WaitFor([&] { return Near(At(m_centre), kGrass) && !ShowsBanner(*m_surface, kTile); }));
    EXPECT_TRUE(StopAndWait(worker));
}

TEST_F(CameraComesBackTest, APausedSnapshotOfAnErrorPageSavesNothing)
{
    m_env.backOffUnit = 20ms;
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Status(404, "<html>gone</html>"));
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    // The second request shows that the first error answer has been dealt with, so the stop does
    // not simply come too early.
    ASSERT_TRUE(camera.WaitForRequests(2, 10s));
    ASSERT_TRUE(StopAndWait(worker));
    QString saved;
    // A static call made after the worker has ended: it can use only what that worker left behind.
    // An error page leaves nothing, so the call reports a missing file and the path stays empty.
    EXPECT_EQ(CToviThread::SavePausedFrame(m_program, QStringLiteral("Gate"), m_env, &saved),
        std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(NamesIn(m_dir / "program"), std::vector<std::string>{});
}

// Pictures that arrive damaged, after one whole picture: the tile says so over the whole one, the
// camera is spared by the pause, and snapshots save the whole one at once.
struct DamagedCase {
    const char* name;
    // Gets the JPEG with restart markers that the test builds. Cases that damage an ordinary
    // picture ignore it.
    std::function<ScriptedAnswer(const test::Bytes& restartMarked)> answer;
    const char* banner;
};

// Copies by range, so zero bytes inside the JPEG do not cut the string short.
std::string TextOf(const test::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Adds the JPEG end-of-image marker. A cut picture then ends as a whole one does, and a look at
// the last two bytes cannot find the damage.
std::string Closed(std::string bytes)
{
    return bytes + "\xFF\xD9";
}

class DamagedPictureTest : public CameraComesBackTest, public ::testing::WithParamInterface<DamagedCase> { };

TEST_P(DamagedPictureTest, BannerOverTheWholePicturePauseAndSnapshotsOfTheWholeOne)
{
    m_env.backOffUnit = 1000ms; // the real pause
    const test::Bytes restart = test::RestartMarkedJpeg(640, 30);
    TestCameraServer camera;
    // The queued answer goes out first and gives the worker one whole picture; the requests after
    // it get the damaged one.
    camera.QueueAnswer(ScriptedAnswer::Ok(m_picture));
    camera.Serve("/snap.jpg", GetParam().answer(restart));
    std::mutex guard;
    std::vector<SaveNotice> notices;
    auto worker = StartWorker(camera.Url("/snap.jpg"), {}, {}, [&](CToviThread& w) {
        w.SetSaveCallback([&](const SaveNotice& notice) {
            std::lock_guard lock(guard);
            notices.push_back(notice);
        });
        w.SetCapture(QStringLiteral("Gate"), m_program);
    });
    const QString banner = QString::fromUtf8(GetParam().banner);
    ASSERT_TRUE(WaitFor([&] { return ShownBanner(*m_surface, kTile, {banner}).has_value(); }, 10s))
        << GetParam().banner;
    const auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(Near(At(m_centre), kSky)) << "the whole picture stays under the banner";

    // A snapshot now is answered within moments, with the picture on screen.
    worker->m_bSaveNext = true;
    // The worker clears the flag once the request is answered, so the file can be looked for right
    // after.
    EXPECT_TRUE(WaitFor([&] { return !worker->m_bSaveNext; }, 5s)) << "answered within 5 s";
    ASSERT_EQ(NamesIn(m_dir / "program").size(), 1u);
    // Byte for byte the camera's own data: the picture is saved as received, not encoded again.
    EXPECT_EQ(test::ReadText(m_dir / "program" / NamesIn(m_dir / "program").front()), m_picture);

    std::this_thread::sleep_for(3s);
    // The pause after faults: 1 s, then about 2 s.
    const std::size_t requests = camera.RequestCount();
    // One whole picture plus damaged answers at 0, 0.8 and 2.4 s at the earliest makes four. The
    // rest is slack for a slow snapshot above.
    EXPECT_LE(requests, 6u) << "in "
                            << std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count()
                            << " s";
    EXPECT_TRUE(ShownBanner(*m_surface, kTile, {banner}).has_value());
    // Most damaged bodies here are cut from a kGrass picture, so drawing their intact part could
    // show as green.
    EXPECT_TRUE(Near(At(m_centre), kSky));
    EXPECT_TRUE(StopAndWait(worker));
    std::lock_guard lock(guard);
    // The damaged cycles add no notices; the single one belongs to the snapshot and names its
    // file.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front().snapshot);
    EXPECT_FALSE(notices.front().file.isEmpty());

    // The stopped view's snapshot saves the same whole picture.
    QString saved;
    EXPECT_EQ(
        CToviThread::SavePausedFrame(m_program, QStringLiteral("Paused"), m_env, &saved), std::error_code());
    EXPECT_EQ(test::ReadText(saved.toStdString()), m_picture);
}

INSTANTIATE_TEST_SUITE_P(Bodies, DamagedPictureTest,
    ::testing::Values(DamagedCase{"CutShort",
                          [](const test::Bytes&) {
                              const std::string whole = JpegOf(QSize(640, 480), kGrass);
                              // The first half of the bytes, so the end marker is missing as well.
                              return ScriptedAnswer::Ok(whole.substr(0, whole.size() / 2));
                          },
                          "кадр повреждён"},
        DamagedCase{"CutShortAndClosed",
            [](const test::Bytes&) {
                const std::string whole = JpegOf(QSize(640, 480), kGrass);
                return ScriptedAnswer::Ok(Closed(whole.substr(0, whole.size() / 2)));
            },
            "кадр повреждён"},
        DamagedCase{"CutAtARestartMarkerAndClosed",
            [](const test::Bytes& restart) {
                // Cut between two separately coded stretches and then closed, so the data does not
                // break off inside one.
                return ScriptedAnswer::Ok(TextOf(test::CutAtRestartMarkerAndClosed(restart, 5)));
            },
            "кадр повреждён"},
        DamagedCase{"ResetMidBody",
            [](const test::Bytes&) {
                ScriptedAnswer answer = ScriptedAnswer::Ok(JpegOf(QSize(640, 480), kGrass));
                // Taken from the body just set, so it always lies within it. The connection breaks
                // during the transfer, which is why the banner differs from that of the damaged
                // pictures.
                answer.resetAfter = answer.body.size() / 2;
                return answer;
            },
            "передача прервана"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CameraComesBackTest, AgeCountsFromTheLastWholePictureNotFromDamagedOnes)
{
    // Reconnect and the age are both on, with 0 as the frame cap. With reconnect on, a reset body
    // shows as a lost connection with its time, not as the broken transfer of the ResetMidBody
    // case.
    m_env.view = ViewSettings{true, 0, true};
    m_env.backOffUnit = 200ms;
    TestCameraServer camera;
    camera.QueueAnswer(ScriptedAnswer::Ok(m_picture));
    ScriptedAnswer reset = ScriptedAnswer::Ok(JpegOf(QSize(640, 480), kGrass));
    reset.resetAfter = reset.body.size() / 2;
    camera.Serve("/snap.jpg", reset);
    auto worker = StartWorker(camera.Url("/snap.jpg"));
    ASSERT_TRUE(WaitFor([&] { return Near(At(m_centre), kSky); }));
    // Read a little after the worker got the picture, so the worker's own count is slightly ahead.
    // At 3.5 s it shows 0:03, or 0:04 if polling and drawing took half a second more. A count
    // restarted by the reset bodies would show less.
    const auto picture = std::chrono::steady_clock::now();
    // Reset bodies keep coming; the lost camera's time goes on from the whole picture.
    ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() - picture > 3500ms; }, 10s));
    const std::optional<QString> shown = ShownBanner(*m_surface, kTile, NoConnectionTexts());
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(*shown == QStringLiteral("Нет связи 0:03") || *shown == QStringLiteral("Нет связи 0:04"))
        << shown->toStdString();
    // More than two means the whole picture and at least two reset bodies.
    EXPECT_GT(camera.RequestCount(), 2u) << "reset bodies were asked for";
    EXPECT_TRUE(StopAndWait(worker));
}

TEST_F(CameraComesBackTest, SnapshotWithoutAnyPictureIsAnsweredAtOnce)
{
    // With the 20% spread this is at least 24 s, so an answer within 5 s cannot come from a new
    // request.
    m_env.backOffUnit = 30000ms; // a long pause after the first fault
    TestCameraServer camera;
    camera.Serve("/snap.jpg", ScriptedAnswer::Status(503, "busy"));
    std::atomic<int> told{0};
    std::error_code reason;
    auto worker = StartWorker(camera.Url("/snap.jpg"), {}, {}, [&](CToviThread& w) {
        w.SetSaveCallback([&](const SaveNotice& notice) {
            // Written before told is raised. The test reads reason after it has seen told at 1, so
            // the atomic counter makes the plain error_code visible to it without a lock.
            reason = notice.error;
            ++told;
        });
        w.SetCapture(QStringLiteral("Gate"), m_program);
    });
    ASSERT_TRUE(camera.WaitForRequests(1, 10s));
    std::this_thread::sleep_for(300ms); // in the pause
    worker->m_bSaveNext = true;
    EXPECT_TRUE(WaitFor([&] { return told.load() == 1; }, 5s)) << "not saved, and told so within 5 s";
    EXPECT_FALSE(worker->m_bSaveNext);
    EXPECT_EQ(reason, std::errc::no_such_file_or_directory);
    EXPECT_EQ(camera.RequestCount(), 1u) << "the pause is kept";
    EXPECT_TRUE(StopAndWait(worker));
}

// No stop is needed here, as the end of the stream ends the worker. Unlike a camera that was never
// reached, this one leaves a picture and a banner on the tile.
TEST_F(CameraComesBackTest, StreamThatEndsKeepsItsPictureUnderItsBanner)
{
    TestCameraServer camera;
    camera.Serve("/stream",
        ScriptedAnswer::Stream({m_picture, m_picture}, test::StreamDeviation::Standard, 30ms, true));
    auto worker = StartWorker(camera.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 10s)) << "reconnect off: the worker ends";
    EXPECT_TRUE(Near(At(m_centre), kSky)) << "the last picture stays";
    EXPECT_TRUE(ShownBanner(*m_surface, kTile, {QStringLiteral("Ошибка загрузки...")}).has_value());
}

} // namespace
} // namespace tovi
