#include "capture/CToviThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <QBuffer>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "capture/FrameFit.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/image/JpegDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/system/TempFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "res/Numbers.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/PathText.h"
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
using test::PathText;
using test::ReadText;
using test::ScriptedAnswer;
using test::TempDir;
using test::TestCameraServer;
using test::WaitFor;

// Red and green are the exact colours of the status mark and are compared for equality. Colours
// that went through a JPEG come back slightly changed and are compared with Near.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kSky(30, 140, 220);
const QRect kWhole(0, 0, 480, 640); // the single view's tile on a 480 x 640 surface

// The full-cycle test checks one result against fixed numbers, so the other tests can take their
// expected places from here.
QRect DestinationOf(const QRect& tile, QSize picture, int zoom = 0)
{
    return FitFrameRaw(tile, picture, zoom, 0, 0).destination;
}

// Any light pixel in the middle of the tile: a text is showing there.
bool ShowsText(const QImage& image, const QRect& tile)
{
    // 120 x 20 pixels around the centre, enough to meet the strokes of a centred line of text. For
    // the whole surface that is x from 179 and y from 309.
    const QRect middle(tile.center().x() - 60, tile.center().y() - 10, 120, 20);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (qGray(image.pixel(x, y)) > 100)
                return true;
    return false;
}

// The colours the status mark of a tile took, one entry per change, read back from the
// surface after every drawing step.
class MarkRecorder final {
public:
    // The watched point lies 6 pixels inside the tile's top left corner, within the 12 x 12 pixels
    // that the status mark may cover.
    MarkRecorder(DrawingSurface& surface, const QRect& tile)
        : m_surface(surface)
        , m_point(tile.left() + 6, tile.top() + 6)
        , m_scratch(surface.Size(), QImage::Format_RGB32)
    {
        // The callback runs in the thread that draws, so a colour is caught even if the next step
        // replaces it a moment later. Sampling from the test's thread would miss short marks.
        m_surface.SetChangedCallback([this] { Record(); });
    }
    // The callback holds a pointer to this object and a worker may still be drawing, so it is
    // taken off before the members go.
    ~MarkRecorder() { m_surface.SetChangedCallback(nullptr); }
    std::vector<QColor> Colours() const
    {
        // Returns a copy made under the lock, because a worker may add to the list meanwhile.
        std::lock_guard lock(m_mutex);
        return m_colours;
    }

private:
    void Record()
    {
        // Guards the scratch image as well as the list: several workers can draw on one surface.
        std::lock_guard lock(m_mutex);
        QPainter painter(&m_scratch);
        m_surface.PaintTo(painter);
        painter.end();
        const QColor colour = m_scratch.pixelColor(m_point);
        // Black at the start is the untouched surface and is left out. Later on black counts as a
        // change, as when a fill covers the mark: red, black, green, red.
        if (m_colours.empty() ? colour != kBlack : m_colours.back() != colour)
            m_colours.push_back(colour);
    }

    DrawingSurface& m_surface;
    QPoint m_point;
    QImage m_scratch;
    mutable std::mutex m_mutex;
    std::vector<QColor> m_colours;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto temp = MakePrivateFolder(PathText(m_dir.Path()), QStringLiteral("tmp"));
        ASSERT_TRUE(temp);
        m_tempFolder = *temp;
        fs::create_directory(m_dir / "program");
        m_program = PathText(m_dir / "program") + QStringLiteral("/");
        m_env.tempFolder = [folder = m_tempFolder] { return std::optional<QString>(folder); };
        // 14:05:09 on 13 January 2007; every reading of the clock is one millisecond later.
        m_env.clock = [this] {
            LocalTime time{2007, 1, 13, 14, 5, 9, 0};
            time.milliseconds = 123 + m_tick++;
            return time;
        };
        m_env.httpLimits->connectTimeout = 2000ms;
        m_env.httpLimits->stallTime = 2s;
        m_env.httpLimits->bodyCap = std::size_t{4} << 20;
        // Answers that are no pictures pause the next request; these tests need no real pauses.
        m_env.backOffUnit = 10ms;
        m_previousHandler = SetMessageHandler([this](const ShownMessage& message) {
            m_shown.push_back(message);
            return IDOK;
        });
        m_picture = JpegOf(QSize(640, 480), kSky);
    }

    // The order matters. The workers end first, while the viewer, surface and clock they use still
    // exist. The abort state is cleared after that, so that it does not carry over to the next
    // test. The message handler goes last, so a message from an ending worker is still caught.
    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
        SetMessageHandler(m_previousHandler);
    }

    // Makes the worker without starting it, for tests that set flags, a capture name or a callback
    // before the thread runs. Changes to m_env have to come before this call.
    std::shared_ptr<CToviThread> MakeWorker(const std::string& url, int tile = 1, const QRect& rect = kWhole,
        const QString& user = {}, const QString& password = {})
    {
        return CToviThread::Create(
            &m_viewer, m_surface, QString::fromStdString(url), user, password, tile, rect, m_env);
    }

    std::shared_ptr<CToviThread> StartWorker(const std::string& url, int tile = 1, const QRect& rect = kWhole,
        const QString& user = {}, const QString& password = {})
    {
        auto worker = MakeWorker(url, tile, rect, user, password);
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    // Waits until `more` further requests arrived, so that the cycles before them are complete.
    bool WaitForMoreRequests(std::size_t more, TestCameraServer& camera)
    {
        // Counted from now on. One further request only shows that the cycle already under way is
        // over; from two on, at least one whole cycle has begun and ended after the call, with the
        // flags and answers set before it.
        const std::size_t target = camera.RequestCount() + more;
        return camera.WaitForRequests(target, 10s);
    }

    static bool WaitEnded(const std::shared_ptr<CToviThread>& worker, std::chrono::milliseconds limit = 10s)
    {
        return WaitFor([&] { return worker->IsEnded(); }, limit);
    }

    // The worker finishes the cycle in hand before it looks at the flag, so this may take as long
    // as one download. Once it returns true, that worker neither draws nor writes, and pixels and
    // files can be compared.
    static bool Stop(const std::shared_ptr<CToviThread>& worker)
    {
        worker->m_bStop = true;
        return WaitEnded(worker);
    }

    // The name depends on the tile number alone, so workers that run side by side need different
    // numbers, or they would write into one file.
    fs::path TempFileOf(int tile) const { return m_dir / "tmp" / (std::to_string(tile) + "Temp.~pg"); }
    QColor At(int x, int y) const { return m_surface->Copy().pixelColor(x, y); }

    TempDir m_dir;
    QString m_tempFolder;
    QString m_program;
    std::atomic<unsigned> m_tick{0};
    CaptureEnvironment m_env;
    MessageHandler m_previousHandler;
    std::vector<ShownMessage> m_shown;
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(QSize(480, 640));
    TestCameraServer m_camera;
    std::string m_picture;
};

TEST_F(CaptureTest, FullCycleDrawsThePictureAtItsPlaceWithRedThenGreenMarks)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    MarkRecorder marks(*m_surface, kWhole);
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s)); // the camera's own port, not 80
    ASSERT_TRUE(Stop(worker));

    // The margin is 9 pixels on both sides, 480 - 2 * 9 = 462, and the height is centred: (640 -
    // 342) / 2 = 149.
    const QRect dest = DestinationOf(kWhole, QSize(640, 480)); // (9, 149) 462 x 342
    ASSERT_EQ(dest, QRect(9, 149, 462, 342));
    const QImage image = m_surface->Copy();
    // One pixel in from the corners, where the edge of the stretched picture cannot blend with the
    // black around it.
    for (const QPoint inside :
        {dest.topLeft() + QPoint(1, 1), dest.center(), dest.bottomRight() - QPoint(1, 1)})
        EXPECT_TRUE(Near(image.pixelColor(inside), kSky)) << inside.x() << "," << inside.y();
    // bottomRight of a QRect is the last pixel inside, so one step further is the first one
    // outside.
    for (const QPoint outside : {dest.topLeft() - QPoint(1, 0), dest.topLeft() - QPoint(0, 1),
             dest.bottomRight() + QPoint(1, 0), dest.bottomRight() + QPoint(0, 1)})
        EXPECT_EQ(image.pixelColor(outside), kBlack) << outside.x() << "," << outside.y();

    const std::vector<QColor> colours = marks.Colours();
    // The third request means two finished cycles with a red and a green mark each, and the stop
    // adds a last red: 2 * 2 + 1 = 5.
    ASSERT_GE(colours.size(), 5u);
    EXPECT_EQ(colours.front(), kRed);
    EXPECT_EQ(colours.back(), kRed) << "the stopped worker's mark";
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours[i], i % 2 == 0 ? kRed : kGreen) << i;

    // The single view's file still holds the last body byte for byte after the stop; saving a
    // paused frame relies on it.
    EXPECT_EQ(ReadText(TempFileOf(1)), m_picture);
    const test::RecordedRequest request = m_camera.Requests().front();
    EXPECT_EQ(request.target, "/snap.jpg");
    EXPECT_EQ(request.version, "HTTP/1.0");
}

TEST_F(CaptureTest, CredentialsReachTheCamera)
{
    m_camera.RequireAuth(AuthScheme::Basic, "admin", "s3cret");
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(
        m_camera.Url("/snap.jpg"), 1, kWhole, QStringLiteral("admin"), QStringLiteral("s3cret"));
    ASSERT_TRUE(m_camera.WaitForRequests(4, 10s));
    ASSERT_TRUE(Stop(worker));
    // A refused request brings no picture, so the sky colour in the middle shows that the camera
    // accepted the user and password.
    EXPECT_TRUE(Near(At(240, 320), kSky));
}

class NoPictureTest : public CaptureTest, public ::testing::WithParamInterface<int> { };

TEST_P(NoPictureTest, ErrorPageOrEmptyBodyDrawsNothingAndKeepsCycling)
{
    const ScriptedAnswer answer = GetParam() == 0
        ? ScriptedAnswer::Status(404, "<html>no such picture</html>")
        : ScriptedAnswer::Ok("");
    m_camera.Serve("/snap.jpg", answer);
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(4, 10s));
    EXPECT_FALSE(worker->IsEnded());
    ASSERT_TRUE(Stop(worker));
    const QImage image = m_surface->Copy();
    EXPECT_FALSE(ShowsText(image, kWhole)) << "no picture, and no loading text under the banner";
    EXPECT_EQ(image.pixelColor(20, 160), kBlack);
    EXPECT_EQ(ReadText(TempFileOf(1)), "") << "no body is written to a file unless it is a saved frame";
}

INSTANTIATE_TEST_SUITE_P(Bodies, NoPictureTest, ::testing::Values(0, 1),
    [](const auto& param) { return param.param == 0 ? std::string("ErrorPage") : std::string("EmptyBody"); });

TEST_F(CaptureTest, PictureWithoutAStatusLineIsDrawnAndAnErrorPageIsNot)
{
    ScriptedAnswer bare = ScriptedAnswer::Ok(m_picture);
    bare.noStatusLine = true;
    m_camera.Serve("/snap.jpg", bare);
    ScriptedAnswer page = ScriptedAnswer::Ok("<html>camera busy</html>");
    page.noStatusLine = true;
    m_camera.Serve("/page.html", page);
    auto drawing = StartWorker(m_camera.Url("/snap.jpg"), 2, QRect(0, 0, 240, 320));
    auto waiting = StartWorker(m_camera.Url("/page.html"), 3, QRect(240, 0, 240, 320));
    EXPECT_TRUE(WaitFor([&] { return Near(At(120, 160), kSky); })) << "the bare picture is drawn";
    ASSERT_TRUE(m_camera.WaitForRequests(6, 10s));
    EXPECT_TRUE(NamesIn(m_dir / "tmp").empty()) << "bodies are kept in memory, not in a file";
    EXPECT_FALSE(drawing->IsEnded()) << "no failed request";
    EXPECT_FALSE(waiting->IsEnded()) << "no failed request";
    ASSERT_TRUE(Stop(drawing));
    ASSERT_TRUE(Stop(waiting));
    EXPECT_FALSE(ShowsText(m_surface->Copy(), QRect(240, 0, 240, 320)))
        << "no picture, and no loading text under the banner";
}

TEST_F(CaptureTest, FailedRequestShowsTheErrorTextEndsTheWorkerAndSavesNoEmptyFile)
{
    std::uint16_t closedPort = 0;
    {
        TestCameraServer gone;
        closedPort = gone.Port();
    }
    MarkRecorder marks(*m_surface, kWhole);
    auto worker = MakeWorker("http://127.0.0.1:" + std::to_string(closedPort) + "/snap.jpg");
    worker->SetCapture(QStringLiteral("Gate"), m_program);
    worker->m_bSaveNext = true;
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(WaitEnded(worker)) << "the worker stops itself";

    EXPECT_TRUE(worker->m_bStop);
    EXPECT_TRUE(ShowsText(m_surface->Copy(), kWhole));
    EXPECT_EQ(At(20, 160), kBlack);
    // Red for the cycle, covered by the black fill, green for the one empty read, red at the end.
    EXPECT_EQ(marks.Colours(), (std::vector<QColor>{kRed, kBlack, kGreen, kRed}));
    // No frame came: nothing is saved and the snapshot is answered (no frame yet), not kept.
    EXPECT_EQ(NamesIn(m_dir / "program"), std::vector<std::string>{});
    EXPECT_FALSE(worker->m_bSaveNext);
}

TEST_F(CaptureTest, BadAddressShowsOneMessageOwnedByTheViewerAndTouchesNoFile)
{
    // The space makes the host name unusable. That is noticed before a temporary file is made, so
    // the folder stays empty.
    auto worker = StartWorker("http://bad host/snap.jpg");
    ASSERT_TRUE(WaitEnded(worker));
    // The list of messages has no lock of its own, so it is read after the worker has ended.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, QStringLiteral("Ошибка в IP адреса (имени домена) камеры!"));
    EXPECT_EQ(m_shown[0].type, MB_ICONHAND);
    EXPECT_EQ(m_shown[0].owner, &m_viewer);
    EXPECT_TRUE(NamesIn(m_dir / "tmp").empty());
    EXPECT_EQ(At(6, 6), kRed);
    EXPECT_TRUE(ShowsText(m_surface->Copy(), kWhole));
}

// A login written into the address, or an IPv6 address without brackets: the box says where
// the fix is, never repeats the address (it holds a password), and nothing is asked.
TEST_F(CaptureTest, AnAddressWithALoginOrABareIpv6IsRefusedWithItsFixAndNothingSent)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    const std::string port = std::to_string(m_camera.Port());
    struct Case {
        std::string url;
        int text;
    };
    for (const Case& c : {Case{"http://admin:pa55@127.0.0.1:" + port + "/snap.jpg", str::AddressHasLogin},
             Case{"http://admin@127.0.0.1:" + port + "/snap.jpg", str::AddressHasLogin},
             Case{"http://::1:" + port + "/snap.jpg", str::AddressBareIpv6}}) {
        m_shown.clear();
        auto worker = StartWorker(c.url);
        ASSERT_TRUE(WaitEnded(worker)) << c.url;
        ASSERT_EQ(m_shown.size(), 1u) << c.url;
        EXPECT_EQ(m_shown[0].text, LoadString(c.text)) << c.url;
        EXPECT_FALSE(m_shown[0].text.contains(QStringLiteral("pa55")));
    }
    EXPECT_EQ(m_camera.RequestCount(), 0u);
}

TEST_F(CaptureTest, StopBeforeStartRunsNoCycle)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = MakeWorker(m_camera.Url("/snap.jpg"));
    // The thread still runs: it puts zoom and pan back to 0 and leaves the loading text and the
    // red mark, but sends no request. A zoom meant to last must therefore be set after the start.
    worker->m_bStop = true;
    worker->m_nZoom = 30;
    worker->m_nPanX = 10;
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(WaitEnded(worker));
    EXPECT_EQ(m_camera.RequestCount(), 0u);
    EXPECT_EQ(worker->m_nZoom, 0);
    EXPECT_EQ(worker->m_nPanX, 0);
    EXPECT_EQ(At(6, 6), kRed);
    EXPECT_TRUE(ShowsText(m_surface->Copy(), kWhole));
    EXPECT_TRUE(NamesIn(m_dir / "tmp").empty());
}

TEST_F(CaptureTest, StopInMidDownloadStillDrawsAndSavesThatFrame)
{
    ScriptedAnswer slow = ScriptedAnswer::Ok(m_picture);
    // The body goes out in pieces of 512 bytes every 40 ms, so after the pause of 100 ms below
    // only about 1.5 KB are out and the flags are set in mid-download.
    slow.pieceSize = 512;
    slow.pieceDelay = 40ms;
    m_camera.Serve("/snap.jpg", slow);
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    std::this_thread::sleep_for(100ms);
    // Name and folder go in before the flag, since the worker may look at the flag at any moment
    // from its own thread.
    worker->SetCapture(QStringLiteral("Gate"), m_program);
    worker->m_bSaveNext = true;
    worker->m_bStop = true;
    ASSERT_TRUE(WaitEnded(worker));
    EXPECT_EQ(m_camera.RequestCount(), 1u);
    EXPECT_TRUE(Near(At(240, 320), kSky));
    // Built from 14:05:09 and the clock's first reading, 123, then year, month and day run
    // together: 2007, 1, 13. No part is padded with zeros.
    EXPECT_EQ(ReadText(m_dir / "program" / "Gate_14-5-9-123_2007113.jpg"), m_picture);
}

TEST_F(CaptureTest, SnapshotSavesExactlyOneFrame)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    worker->SetCapture(QStringLiteral("Gate"), m_program);
    worker->m_bSaveNext = true;
    worker->m_bSaveNext = true; // asked twice within one cycle
    // The worker clears the flag once the frame is saved, so a cleared flag is the sign that the
    // file is there.
    ASSERT_TRUE(WaitFor([&] { return !worker->m_bSaveNext; }));
    // Three more cycles give a second, unwanted save the time to show up.
    ASSERT_TRUE(WaitForMoreRequests(3, m_camera));
    ASSERT_TRUE(Stop(worker));
    const std::vector<std::string> names = NamesIn(m_dir / "program");
    ASSERT_EQ(names.size(), 1u);
    // Milliseconds from the clock's reading at that save: 123 and up.
    const unsigned ms
        = static_cast<unsigned>(std::stoul(names[0].substr(std::string("Gate_14-5-9-").size())));
    // stoul has stopped at the underscore. Rebuilding the name from the number checks all the rest
    // of it, date and ending included.
    EXPECT_EQ(names[0], "Gate_14-5-9-" + std::to_string(ms) + "_2007113.jpg");
    EXPECT_GE(ms, 123u);
    EXPECT_EQ(ReadText(m_dir / "program" / names[0]), m_picture);
}

// A camera mounted on its side: the picture is drawn turned a quarter clockwise, fitted as the
// turned picture (a tall tile is filled), its marked top-left corner at the top right; the
// snapshot is still the camera's own bytes.
TEST_F(CaptureTest, TurnedCameraIsDrawnTurnedAndSavedAsItCame)
{
    QImage camera(640, 480, QImage::Format_RGB32);
    camera.fill(kSky);
    QPainter(&camera).fillRect(QRect(0, 0, 160, 120), kRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    camera.save(&buffer, "JPG", 95);
    const std::string picture = jpeg.toStdString();
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(picture));
    auto worker = MakeWorker(m_camera.Url("/snap.jpg"));
    worker->SetPictureTurn(PictureTurn{90, false});
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    worker->SetCapture(QStringLiteral("Side"), m_program);
    worker->m_bSaveNext = true;
    ASSERT_TRUE(WaitFor([&] { return !worker->m_bSaveNext; }));
    ASSERT_TRUE(Stop(worker));

    const QRect dest = DestinationOf(kWhole, QSize(480, 640));
    ASSERT_EQ(dest.width(), 462) << "the turned picture fills the tall tile's width";
    const QImage image = m_surface->Copy();
    EXPECT_TRUE(Near(image.pixelColor(dest.topRight() + QPoint(-20, 20)), kRed));
    EXPECT_TRUE(Near(image.pixelColor(dest.topLeft() + QPoint(20, 20)), kSky));
    EXPECT_TRUE(Near(image.pixelColor(dest.bottomRight() - QPoint(20, 20)), kSky));
    const std::vector<std::string> names = NamesIn(m_dir / "program");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(ReadText(m_dir / "program" / names[0]), picture);
}

TEST_F(CaptureTest, SaveEverySavesEachFrameUntilTurnedOff)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    worker->SetCapture(QStringLiteral("Gate"), m_program);
    worker->m_bSaveEvery = true;
    // Of the four further requests the first ends a cycle that may have passed its save step
    // already; the next three follow full cycles with the flag on, hence at least 3 files.
    ASSERT_TRUE(WaitForMoreRequests(4, m_camera));
    worker->m_bSaveEvery = false;
    ASSERT_TRUE(WaitForMoreRequests(2, m_camera)); // a save step that had already looked may still save
    const std::size_t saved = NamesIn(m_dir / "program").size();
    EXPECT_GE(saved, 3u);
    ASSERT_TRUE(WaitForMoreRequests(3, m_camera));
    EXPECT_EQ(NamesIn(m_dir / "program").size(), saved) << "off means off";
    // The single snapshot works by its own flag, whether or not saving each frame is on.
    worker->m_bSaveNext = true;
    ASSERT_TRUE(WaitFor([&] { return !worker->m_bSaveNext; }));
    ASSERT_TRUE(Stop(worker));
    EXPECT_EQ(NamesIn(m_dir / "program").size(), saved + 1) << "a pending snapshot is still saved";
    for (const std::string& name : NamesIn(m_dir / "program"))
        EXPECT_EQ(ReadText(m_dir / "program" / name), m_picture) << name;
}

TEST_F(CaptureTest, PausedSnapshotMovesTheLastFrameOnce)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    ASSERT_TRUE(Stop(worker));
    // Needs no worker: it takes the file that the stopped single view left and moves it under the
    // final name, here without milliseconds.
    ASSERT_EQ(CToviThread::SavePausedFrame(m_program, QStringLiteral("Gate"), m_env), std::error_code());
    EXPECT_EQ(ReadText(m_dir / "program" / "Gate_14-5-9_2007113.jpg"), m_picture);
    EXPECT_FALSE(fs::exists(TempFileOf(1)));
    // The file was moved, not copied, so a second call finds nothing to save, reports that and
    // makes no file under the new name.
    EXPECT_EQ(CToviThread::SavePausedFrame(m_program, QStringLiteral("Gate2"), m_env),
        std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(NamesIn(m_dir / "program").size(), 1u);
}

class CameraNameTest : public CaptureTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(CameraNameTest, NameThatLeavesTheProgramFolderSavesNothing)
{
    const QString name = QString::fromUtf8(GetParam());
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    worker->SetCapture(name, m_program);
    worker->m_bSaveNext = true;
    // Several cycles pass with the snapshot asked for, so the bad name is refused more than once
    // and not just put off.
    ASSERT_TRUE(WaitForMoreRequests(3, m_camera));
    ASSERT_TRUE(Stop(worker));
    EXPECT_TRUE(worker->m_bSaveNext) << "stays pending, as after a failed rename";
    EXPECT_EQ(CToviThread::SavePausedFrame(m_program, name, m_env),
        std::make_error_code(std::errc::invalid_argument));
    EXPECT_TRUE(fs::exists(TempFileOf(1)));
    EXPECT_TRUE(NamesIn(m_dir / "program").empty());
    // A name such as "../escape" would put its file here, beside the program folder. Checking only
    // that folder would not show it.
    EXPECT_EQ(NamesIn(m_dir.Path()), (std::vector<std::string>{"program", "tmp"}));
    EXPECT_EQ(NamesIn(m_dir / "tmp"), std::vector<std::string>{"1Temp.~pg"});
}

INSTANTIATE_TEST_SUITE_P(Names, CameraNameTest, ::testing::Values("", ".", "..", "../escape", "a/b"));

TEST_F(CaptureTest, ThreeWorkersShareOneSurfaceEachInItsOwnTile)
{
    const QRect tiles[] = {QRect(0, 0, 240, 213), QRect(240, 0, 240, 213), QRect(0, 213, 480, 427)};
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 200, 40), QColor(40, 40, 220)};
    std::vector<std::shared_ptr<CToviThread>> workers;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/cam" + std::to_string(i) + ".jpg";
        m_camera.Serve(path, ScriptedAnswer::Ok(JpegOf(QSize(640, 480), colours[i])));
        workers.push_back(StartWorker(m_camera.Url(path), i + 2, tiles[i]));
    }
    // Two requests of each tile: its first cycle has drawn. Tiles may run at very different
    // speeds on a loaded machine (idle priority), so each one is waited for.
    const auto everyTileDrew = [&] {
        std::size_t counts[3] = {};
        for (const auto& request : m_camera.Requests()) {
            for (int i = 0; i < 3; ++i)
                counts[i] += request.target == "/cam" + std::to_string(i) + ".jpg";
        }
        return std::all_of(std::begin(counts), std::end(counts), [](std::size_t n) { return n >= 2; });
    };
    ASSERT_TRUE(WaitFor(everyTileDrew, 20s));
    for (const auto& worker : workers)
        worker->m_bStop = true;
    for (const auto& worker : workers)
        ASSERT_TRUE(WaitEnded(worker));
    const QImage image = m_surface->Copy();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image.pixelColor(tiles[i].topLeft() + QPoint(6, 6)), kRed) << "tile " << i + 2;
        EXPECT_TRUE(Near(image.pixelColor(tiles[i].center()), colours[i])) << "tile " << i + 2;
    }
    EXPECT_TRUE(NamesIn(m_dir / "tmp").empty()) << "bodies are kept in memory; layout tiles keep no file";
}

// A picture much wider than its tile: its fit overruns the tile, but nothing is drawn outside it.
class WidePictureTest : public CaptureTest, public ::testing::WithParamInterface<QRect> { };

TEST_P(WidePictureTest, NeverPaintsOutsideItsTile)
{
    const QRect tile = GetParam();
    const QSize size(1280, 400);
    const QRect fit = DestinationOf(tile, size);
    // A tile of 240 x 213 less 9 pixels on each side leaves 222 x 195, and the place of the 1280 x
    // 400 picture must lie within that.
    ASSERT_TRUE(tile.adjusted(9, 9, -9, -9).contains(fit)) << "the whole picture fits inside its tile";
    m_camera.Serve("/wide.jpg", ScriptedAnswer::Ok(JpegOf(size, kSky)));
    auto worker = StartWorker(m_camera.Url("/wide.jpg"), 2, tile);
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    ASSERT_TRUE(Stop(worker));
    const QImage image = m_surface->Copy();
    EXPECT_TRUE(Near(image.pixelColor(tile.center()), kSky));
    // This worker is the only one drawing, so a pixel outside its tile that is not black was
    // painted by it. The assertion stops at the first such pixel instead of reporting thousands.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!tile.contains(x, y)) {
                ASSERT_EQ(image.pixelColor(x, y), kBlack) << "at " << x << "," << y;
            }
        }
    }
}

// The top tiles of the 2+1 layout on the 480 x 640 surface: filling their height would reach into
// each other, so the picture fills their width instead.
INSTANTIATE_TEST_SUITE_P(
    TwoPlusOne, WidePictureTest, ::testing::Values(QRect(0, 0, 240, 213), QRect(240, 0, 240, 213)));

TEST_F(CaptureTest, PlantedSymlinkAtTheTempFileNeverRedirectsAWrite)
{
    const fs::path victim = m_dir / "victim.txt";
    {
        std::ofstream(victim) << "precious";
    }
    fs::create_symlink(victim, TempFileOf(1));
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    ASSERT_TRUE(Stop(worker));
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(TempFileOf(1)));
    EXPECT_TRUE(Near(At(240, 320), kSky)) << "the picture is drawn from memory";
}

// No temporary file can be written: every download is lost, nothing is written elsewhere, the
// worker keeps cycling until it is stopped.
class NoTempFileTest : public CaptureTest, public ::testing::WithParamInterface<bool> { };

TEST_P(NoTempFileTest, DownloadIsLostButTheWorkerGoesOn)
{
    const bool noFolder = GetParam();
    if (noFolder)
        m_env.tempFolder = [] { return std::optional<QString>(); };
    else
        fs::create_directory(TempFileOf(1)); // a folder where the file should be
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    worker->SetCapture(QStringLiteral("Gate"), m_program);
    worker->m_bSaveNext = true;
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    EXPECT_FALSE(worker->IsEnded());
    ASSERT_TRUE(Stop(worker));
    // Without a private folder no picture is taken; with one whose file cannot be written the
    // pictures are shown from memory and only the snapshot fails, and is told so.
    EXPECT_EQ(Near(At(240, 320), kSky), !noFolder) << "a picture only with a private folder";
    EXPECT_FALSE(worker->m_bSaveNext) << "the snapshot is answered: not saved";
    EXPECT_TRUE(NamesIn(m_dir / "program").empty());
    EXPECT_EQ(NamesIn(m_dir.Path()), (std::vector<std::string>{"program", "tmp"}));
    EXPECT_EQ(NamesIn(m_dir / "tmp").size(), noFolder ? 0u : 1u);
}

TEST_F(CaptureTest, WithoutAPrivateFolderTheTileSaysSoInsteadOfLoading)
{
    m_env.tempFolder = [] { return std::optional<QString>(); };
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    ASSERT_TRUE(Stop(worker));
    // The wanted text is drawn the same way on a second surface and compared pixel by pixel, so
    // the check holds no font measures or words of its own.
    DrawingSurface expected(m_surface->Size());
    expected.DrawTileText(kWhole, LoadString(str::NoTempFolder), true);
    const QImage shown = m_surface->Copy();
    const QImage wanted = expected.Copy();
    const QRect mark(kWhole.left(), kWhole.top(), 12, 12); // the status mark's corner
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!mark.contains(x, y)) {
                ASSERT_EQ(shown.pixel(x, y), wanted.pixel(x, y)) << "at " << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(Causes, NoTempFileTest, ::testing::Values(false, true), [](const auto& param) {
    return param.param ? std::string("NoPrivateFolder") : std::string("FolderInTheWay");
});

TEST_F(CaptureTest, PictureIsDrawnAgainAfterSomethingCoveredIt)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    // The black patch spans x 200 to 279 and y 300 to 339 and so covers the point (240, 320) that
    // is read below. The worker has to be running still, as it is the one that draws the picture
    // again.
    m_surface->FillBlack(QRect(200, 300, 80, 40));
    // Drawn again within a refresh interval of the last picture.
    EXPECT_TRUE(WaitFor([&] { return Near(At(240, 320), kSky); }));
    ASSERT_TRUE(Stop(worker));
}

// Pictures no refresh could show are not even asked for: the worker asks once per refresh of
// the tile's screen, and a stop ends the wait for the next at once.
TEST_F(CaptureTest, PicturesNoRefreshCouldShowAreNotAskedFor)
{
    m_surface->SetRefreshInterval(std::chrono::hours(1));
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    ASSERT_TRUE(WaitFor([&] { return Near(At(240, 320), kSky); }));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(m_camera.RequestCount(), 1U);
    EXPECT_EQ(m_surface->PicturesDrawn(kWhole), 1U);
    const auto stop = std::chrono::steady_clock::now();
    ASSERT_TRUE(Stop(worker));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, 2s) << "within the viewer's stop wait";
    EXPECT_EQ(At(6, 6), QColor(255, 0, 0));
}

TEST_F(CaptureTest, HeldPictureIsDrawnWhenTheCameraStopsSending)
{
    m_surface->SetRefreshInterval(std::chrono::milliseconds(200));
    m_env.httpLimits->stallTime = 60s;
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    ScriptedAnswer silent = ScriptedAnswer::Ok({});
    silent.neverAnswer = true;
    // One more picture, then a camera that answers nothing: no newer picture ever comes.
    const std::string rose = JpegOf(QSize(640, 480), QColor(230, 40, 90));
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(rose));
    // The first request counted after this point may have had its answer chosen only after the
    // next Serve; the one after it arrives once the first was answered, so the first got the rose.
    ASSERT_TRUE(WaitForMoreRequests(2, m_camera));
    m_camera.Serve("/snap.jpg", silent);
    EXPECT_TRUE(WaitFor([&] { return Near(At(240, 320), QColor(230, 40, 90)); }));
    EXPECT_FALSE(worker->IsEnded());
}

TEST_F(CaptureTest, PictureFillsTheDevicePixelsOfAHighDensitySurface)
{
    // A 640 x 480 tile at ratio 2 has the resolution of a 1280 x 960 picture.
    m_surface = std::make_shared<DrawingSurface>(QSize(640, 480), 2.0);
    const test::Bytes bytes = test::EncodeTestJpeg(1280, 960, 7);
    const std::string picture(bytes.begin(), bytes.end());
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"), 1, QRect(0, 0, 640, 480));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    ASSERT_TRUE(Stop(worker));
    const QImage shown = m_surface->Copy();
    ASSERT_EQ(shown.size(), QSize(1280, 960));
    // What the whole picture, decoded at its full size, gives on the same surface: a picture
    // decoded at the tile's logical size and enlarged would differ.
    const std::optional<DecodedPicture> full = DecodeJpeg(bytes, QSize(1280, 960));
    ASSERT_TRUE(full);
    ASSERT_EQ(full->image.size(), QSize(1280, 960));
    const std::optional<FrameFit> fit = FitFrame(QRect(0, 0, 640, 480), QSize(1280, 960), 0, 0, 0);
    ASSERT_TRUE(fit);
    DrawingSurface expected(QSize(640, 480), 2.0);
    // Places are given in the surface's logical size of 640 x 480, while its copy has 1280 x 960
    // device pixels. The crop below is counted in the latter.
    expected.StretchCopy(full->image, QRectF(fit->source), fit->destination, QRect(0, 0, 640, 480));
    const QRect crop(600, 400, 64, 64); // away from the stop mark
    EXPECT_EQ(shown.copy(crop), expected.Copy().copy(crop)) << "every device pixel is the picture's own";
}

TEST_F(CaptureTest, ZoomCropsInOriginalPixelsOfADecoderScaledPicture)
{
    // A big picture is decoded at a fraction of its size; its left quarter is red.
    const QSize size(2560, 1920);
    // Red reaches up to x = 640 of 2560, and the rest is blue.
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(JpegOf(size, kRed, QColor(0, 0, 255), 640)));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    const int y = DestinationOf(kWhole, size).center().y();
    EXPECT_TRUE(Near(At(100, y), kRed, 40)) << "at zoom 0 red reaches x = 9 + 462 / 4";
    worker->m_nZoom = 320; // source (320, 320) 1920 x 1280: red is its first sixth, up to x = 9 + 77
    // The first further request ends a cycle that may have begun with the old zoom; the second
    // follows a full cycle with the new one.
    ASSERT_TRUE(WaitForMoreRequests(2, m_camera));
    ASSERT_TRUE(Stop(worker));
    EXPECT_TRUE(Near(At(50, y), kRed, 40));
    // At zoom 0 red ended near x = 124, now it ends near x = 86, so this point changes from red to
    // blue. Had the 320 been taken off the smaller decoded picture, the crop would be several
    // times too deep and the border elsewhere.
    EXPECT_TRUE(Near(At(100, y), QColor(0, 0, 255), 40));
}

TEST_F(CaptureTest, DetachedSurfaceIsNotDrawnInto)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    m_surface->Detach();
    // Copied after the detaching, not before: a picture drawn between the two would look like a
    // forbidden change. Even the stop mark must not show up later.
    const QImage before = m_surface->Copy();
    ASSERT_TRUE(WaitForMoreRequests(2, m_camera));
    ASSERT_TRUE(Stop(worker));
    EXPECT_EQ(m_surface->Copy(), before);
}

TEST_F(CaptureTest, FailedThreadCreationRunsNothing)
{
    m_env.failThreadCreation = true;
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = MakeWorker(m_camera.Url("/snap.jpg"));
    EXPECT_FALSE(worker->Start());
    // A worker whose thread could not be made counts as ended, so whoever waits for its end is not
    // held up.
    EXPECT_TRUE(worker->IsEnded());
    // Time for a thread that runs after all to send the request it must not send.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_camera.RequestCount(), 0u);
}

TEST_F(CaptureTest, OwnerLearnsOnceThatTheThreadEnded)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    auto worker = MakeWorker(m_camera.Url("/snap.jpg"));
    std::atomic<int> ended{0};
    worker->SetEndedCallback([&ended] { ++ended; });
    // Ended means that no thread is running, so it holds before the start too and is false only in
    // between.
    EXPECT_TRUE(worker->IsEnded()) << "not started";
    ASSERT_TRUE(worker->Start());
    EXPECT_FALSE(worker->Start()) << "a worker is never restarted";
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    EXPECT_FALSE(worker->IsEnded());
    ASSERT_TRUE(Stop(worker));
    // The worker has ended by itself already. Ending all workers once more must not call the
    // callback a second time.
    WorkerOwner::Instance().EndAll();
    EXPECT_EQ(ended, 1);
}

TEST_F(CaptureTest, EndAllCutsShortHangingTransfersAndAWaitingPrompt)
{
    std::atomic<int> boxes{0};
    // This prompt only counts and never calls the function it gets for the closing of the box, so
    // its worker stays waiting for an answer.
    m_env.prompt = std::make_shared<WorkerPrompt>(
        [&boxes](QPointer<QWidget>, const QString&, int, std::function<void()>) { ++boxes; }); // never closed
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    m_camera.Serve("/snap.jpg", silent);
    auto hanging = StartWorker(m_camera.Url("/snap.jpg"));
    auto prompting = StartWorker("http://bad host/x", 2, QRect(0, 0, 240, 213));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    // Both workers are now stuck, one in its transfer and one in its prompt; the time is taken
    // from here.
    ASSERT_TRUE(WaitFor([&] { return boxes == 1; }));
    const auto start = std::chrono::steady_clock::now();
    WorkerOwner::Instance().EndAll();
    // The stall limit is 2 s, so an end within 1500 ms means that the transfer was cut off and did
    // not run out by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "well inside the stall time-out";
    EXPECT_TRUE(hanging->IsEnded());
    EXPECT_TRUE(prompting->IsEnded());
}

// A camera that drips two bytes a second never trips the stall check; the download's overall limit
// ends each download like a broken transfer, so the worker goes on cycling instead of hanging.
TEST_F(CaptureTest, ADrippingCameraIsCutOffAtTheOverallLimitAndTheWorkerGoesOn)
{
    m_env.httpLimits->stallTime = 1s;
    m_env.httpLimits->totalTime = 1500ms;
    ScriptedAnswer drip = ScriptedAnswer::Ok(m_picture);
    drip.pieceSize = 1;
    drip.pieceDelay = 500ms;
    m_camera.Serve("/snap.jpg", drip);
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 60s)) << "each download ends and the next one starts";
    EXPECT_FALSE(worker->IsEnded()) << "a broken transfer is not a failed request";
    ASSERT_TRUE(Stop(worker));
    EXPECT_FALSE(ShowsText(m_surface->Copy(), kWhole)) << "no picture, and no loading text under the banner";
    const std::string kept = ReadText(TempFileOf(1));
    EXPECT_LT(kept.size(), m_picture.size());
    EXPECT_EQ(kept, m_picture.substr(0, kept.size()));
}

// Pictures as some cameras send them: quirky but whole ones are drawn, cut-short ones are not.
struct SampleCase {
    test::JpegSample sample;
    bool drawn = false;
};

void PrintTo(const SampleCase& c, std::ostream* out)
{
    *out << c.sample.name;
}

std::vector<SampleCase> SampleCases()
{
    // Each sample is paired with what the worker must do with it, so one test body serves both
    // lists.
    std::vector<SampleCase> cases;
    for (test::JpegSample& sample : test::QuirkyCompleteJpegs())
        cases.push_back({std::move(sample), true});
    for (test::JpegSample& sample : test::CutShortJpegs())
        cases.push_back({std::move(sample), false});
    return cases;
}

class CameraPictureTest : public CaptureTest, public ::testing::WithParamInterface<SampleCase> { };

TEST_P(CameraPictureTest, WholePicturesAreDrawnCutShortOnesAreNot)
{
    const test::JpegSample& sample = GetParam().sample;
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(std::string(sample.bytes.begin(), sample.bytes.end())));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(3, 10s));
    ASSERT_TRUE(Stop(worker));

    const QImage image = m_surface->Copy();
    const QRect dest
        = DestinationOf(kWhole, QSize(sample.width, sample.height)).intersected(kWhole.adjusted(0, 20, 0, 0));
    ASSERT_FALSE(dest.isEmpty());
    // Points of the picture's area away from the loading text in the middle.
    int lit = 0;
    for (int i = 1; i <= 9; ++i) {
        const QPoint p(dest.left() + dest.width() * i / 10, dest.top() + dest.height() / 10);
        const QPoint q(dest.left() + dest.width() * i / 10, dest.top() + dest.height() * 9 / 10);
        lit += image.pixelColor(p) != kBlack;
        lit += image.pixelColor(q) != kBlack;
    }
    if (GetParam().drawn) {
        EXPECT_GE(lit, 9) << "the picture covers its area";
    } else {
        EXPECT_EQ(lit, 0);
        EXPECT_FALSE(ShowsText(image, kWhole)) << "no picture, and no loading text under the banner";
    }
    // The stopped single view keeps its last whole picture for the snapshot, and nothing else.
    EXPECT_EQ(ReadText(TempFileOf(1)),
        GetParam().drawn ? std::string(sample.bytes.begin(), sample.bytes.end()) : std::string());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CameraPictureTest, ::testing::ValuesIn(SampleCases()),
    [](const auto& param) { return param.param.sample.name; });

// A camera that misbehaves: the worker must keep to its time-outs and caps.
struct Hostile {
    const char* name;
    std::function<ScriptedAnswer(const std::string& picture)> answer;
    bool mayDraw = false; // an endless repeat of a picture starts with a whole one
};

void PrintTo(const Hostile& hostile, std::ostream* out)
{
    *out << hostile.name;
}

std::string WithHugeHeader(std::string jpeg)
{
    // Start of frame: FF C0, length, precision, then height and width, big-endian.
    const std::size_t sof = jpeg.find("\xff\xc0");
    // The last byte written is at sof + 8, hence the 9 bytes required. Without a start of frame
    // the picture goes back unchanged.
    if (sof != std::string::npos && sof + 9 <= jpeg.size()) {
        // Two bytes of marker, two of length and one of precision put the height at offset 5 and
        // the width at offset 7. The picture data stays as it was, so a small file claims 65500 x
        // 65500 pixels.
        for (std::size_t i : {sof + 5, sof + 7}) {
            jpeg[i] = static_cast<char>(0xff);
            jpeg[i + 1] = static_cast<char>(0xdc); // 65500
        }
    }
    return jpeg;
}

class HostileCameraTest : public CaptureTest, public ::testing::WithParamInterface<Hostile> { };

// 262144 bytes, small enough that an endless body gets there quickly.
constexpr std::size_t kTestCap = 256 * 1024;

TEST_P(HostileCameraTest, NeitherHangsNorGrows)
{
    m_env.httpLimits->connectTimeout = 1000ms;
    m_env.httpLimits->stallTime = 1s;
    m_env.httpLimits->bodyCap = kTestCap;
    m_camera.Serve("/snap.jpg", GetParam().answer(test::NoisyJpeg(QSize(320, 240), 7)));
    auto worker = StartWorker(m_camera.Url("/snap.jpg"));
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    std::this_thread::sleep_for(300ms);
    const auto stop = std::chrono::steady_clock::now();
    worker->m_bStop = true;
    ASSERT_TRUE(WaitEnded(worker, 8s)) << "ends within its time-outs";
    EXPECT_LT(std::chrono::steady_clock::now() - stop, 4s);
    std::error_code ec;
    const auto size = fs::file_size(TempFileOf(1), ec);
    EXPECT_LE(ec ? 0 : size, kTestCap);
    if (!GetParam().mayDraw) {
        EXPECT_FALSE(Near(At(240, 320), kSky)) << "nothing was drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, HostileCameraTest,
    ::testing::Values(Hostile{"NeverAnswers",
                          [](const std::string&) {
                              ScriptedAnswer a;
                              a.neverAnswer = true;
                              return a;
                          }},
        Hostile{"OneByteEveryTwoSeconds",
            [](const std::string& picture) {
                ScriptedAnswer a = ScriptedAnswer::Ok(picture);
                a.pieceSize = 1;
                // Twice the stall limit of 1 s, so the transfer is given up between two bytes.
                a.pieceDelay = 2000ms;
                return a;
            }},
        Hostile{"EndlessBody",
            [](const std::string& picture) {
                ScriptedAnswer a = ScriptedAnswer::Ok(picture);
                // The body does not end by itself, so the body cap has to end the download.
                a.endlessBody = true;
                return a;
            },
            true},
        Hostile{"HugeHeader",
            [](const std::string& picture) { return ScriptedAnswer::Ok(WithHugeHeader(picture)); }},
        Hostile{"TruncatedPicture",
            [](const std::string& picture) {
                return ScriptedAnswer::Ok(picture.substr(0, picture.size() / 2));
            }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CaptureTest, ALayoutTilesFileIsEmptiedWhenItsWorkerEndsTheSingleViewsStaysForTheSnapshot)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    for (const int tile : {2, 3, 4, 1}) {
        auto worker = StartWorker(m_camera.Url("/snap.jpg"), tile);
        ASSERT_TRUE(WaitForMoreRequests(2, m_camera)) << tile; // a whole picture came
        ASSERT_TRUE(Stop(worker)) << tile;
        // Only the single view writes its last whole picture to its file, at its end.
        ASSERT_EQ(fs::exists(TempFileOf(tile)), tile == 1) << tile;
        if (tile == 1) {
            EXPECT_EQ(fs::file_size(TempFileOf(tile)), m_picture.size());
        }
    }
    // The stopped single view's frame is still there to be saved.
    EXPECT_EQ(CToviThread::SavePausedFrame(m_program, QStringLiteral("Gate"), m_env), std::error_code());
    EXPECT_EQ(ReadText(m_dir / "program" / "Gate_14-5-9_2007113.jpg"), m_picture);
}

} // namespace
} // namespace tovi
