// A running worker told its tile's new place (a resize, full screen, a new pixel ratio) draws
// there at once, whatever its camera is doing, and asks the camera for nothing new.

#include <chrono>
#include <memory>
#include <string>

#include <QWidget>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/FrameFit.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using test::Near;
using test::ScriptedAnswer;
using test::StreamDeviation;
using test::TempDir;
using test::TestCameraServer;
using test::WaitFor;

// Runs a real worker against a scripted camera, moves its tile, and reads the shared drawing
// surface to see where the picture or text lands. A test scripts the camera first, then creates
// and starts the worker, waits for a drawing at the old place, resizes the surface and calls
// SetTileRect. The checks on a running worker poll with WaitFor, because it draws on its own
// thread; the stopped one is checked straight after the call. Request and connection counts taken
// around the move show that it cost the camera nothing.
const QColor kSky(30, 140, 220);
const QRect kOld(0, 0, 480, 640);
const QRect kNew(0, 0, 800, 600);

enum class Camera { Hanging, PausedOnFault, Stream };

// Plain TEST_F tests use this fixture too, so SetUp and the helpers must not call GetParam(),
// which fails outside a parameterised test. ServeCamera therefore gets its camera as an argument.
class TileRectTest : public ::testing::TestWithParam<Camera> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_env.httpLimits->connectTimeout = 2000ms;
        // A camera that hangs is not given up on during the test.
        m_env.httpLimits->stallTime = 60s;
        // After a fault the worker pauses for much longer than the test.
        m_env.backOffUnit = 60s;
        m_picture = test::JpegOf(QSize(640, 480), kSky);
    }
    void TearDown() override
    {
        // Workers end here, while the viewer, surface and camera server they use still exist: the
        // fixture's members are destroyed after TearDown.
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
    }

    void ServeCamera(Camera camera)
    {
        if (camera == Camera::Stream) {
            m_camera.Serve("/cam", ScriptedAnswer::Stream({m_picture}, StreamDeviation::Standard, 100ms));
            return;
        }
        // The queued picture answers the first request and the handler those after it, so the
        // worker has a frame to redraw before its camera hangs or fails.
        m_camera.QueueAnswer(ScriptedAnswer::Ok(m_picture));
        m_camera.SetHandler([camera](const test::RecordedRequest&) {
            if (camera == Camera::PausedOnFault)
                return ScriptedAnswer::Status(503, "busy");
            ScriptedAnswer hang;
            hang.neverAnswer = true;
            return hang;
        });
    }

    QColor At(const QPoint& point) const { return m_surface->Copy().pixelColor(point); }

    TempDir m_dir;
    CaptureEnvironment m_env;
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(kOld.size());
    TestCameraServer m_camera;
    std::string m_picture;
};

TEST_P(TileRectTest, PictureMovesToTheNewTileWithoutANewRequest)
{
    ServeCamera(GetParam());
    auto worker = CToviThread::Create(
        &m_viewer, m_surface, QString::fromStdString(m_camera.Url("/cam")), {}, {}, 1, kOld, m_env);
    ASSERT_TRUE(worker->Start());
    const QRect oldDest = FitFrameRaw(kOld, QSize(640, 480), 0, 0, 0).destination;
    ASSERT_TRUE(WaitFor([&] { return Near(At(oldDest.center()), kSky); }));
    // A stream stays on its one request. The other two cameras are in the wanted state once the
    // second request has come, the one that hangs or gets the 503.
    const std::size_t wanted = GetParam() == Camera::Stream ? 1 : 2;
    ASSERT_TRUE(m_camera.WaitForRequests(wanted, 10s));
    std::this_thread::sleep_for(300ms); // the worker waits in its request or its pause
    const std::size_t requests = m_camera.RequestCount();
    const int connections = m_camera.ConnectionCount();

    // The surface changes size before the worker hears of the new tile, so what SetTileRect sets
    // off is drawn on a surface that already has room for it.
    m_surface->Resize(kNew.size(), 1.5);
    worker->SetTileRect(kNew);
    const QRect newDest = FitFrameRaw(kNew, QSize(640, 480), 0, 0, 0).destination;
    // Inside the new picture, but outside where the old one was.
    const QPoint corner(60 * 1.5, 60 * 1.5);
    ASSERT_TRUE(newDest.contains(QPoint(60, 60)) && newDest.contains(QPoint(700, 300)));
    ASSERT_FALSE(oldDest.contains(QPoint(60, 60)));
    EXPECT_TRUE(WaitFor([&] { return Near(At(corner), kSky); }, 5s)) << "the picture is in the new tile";
    // The surface is read in device pixels, so tile points are multiplied by the ratio: (700, 300)
    // is read at (1050, 450), as (60, 60) was at (90, 90).
    EXPECT_TRUE(Near(At(QPoint(700 * 1.5, 300 * 1.5)), kSky));
    EXPECT_EQ(m_camera.RequestCount(), requests) << "no new request for the new place";
    EXPECT_EQ(m_camera.ConnectionCount(), connections) << "no stream reopened";
    EXPECT_FALSE(worker->IsEnded());
}

INSTANTIATE_TEST_SUITE_P(Cameras, TileRectTest,
    ::testing::Values(Camera::Hanging, Camera::PausedOnFault, Camera::Stream), [](const auto& param) {
        switch (param.param) {
        case Camera::Hanging:
            return std::string("Hanging");
        case Camera::PausedOnFault:
            return std::string("PausedOnFault");
        case Camera::Stream:
            break;
        }
        return std::string("Stream");
    });

TEST_F(TileRectTest, TextWithoutAPictureMovesToo)
{
    ScriptedAnswer hang;
    hang.neverAnswer = true;
    m_camera.SetHandler([hang](const test::RecordedRequest&) { return hang; });
    auto worker = CToviThread::Create(
        &m_viewer, m_surface, QString::fromStdString(m_camera.Url("/cam")), {}, {}, 1, kOld, m_env);
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(m_camera.WaitForRequests(1, 10s));
    // True if a pixel in the area is brighter than grey 100. The sky picture would pass as well,
    // at about grey 114, so this finds text only while no picture has been served.
    const auto lightIn = [this](const QRect& area) {
        const QImage image = m_surface->Copy();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    return true;
        return false;
    };
    // The box is 120 by 20 around the tile's middle, from (179, 309) here and from (339, 289)
    // after the move. The two do not overlap.
    ASSERT_TRUE(WaitFor([&] { return lightIn(QRect(kOld.center() - QPoint(60, 10), QSize(120, 20))); }));

    m_surface->Resize(kNew.size(), 1);
    worker->SetTileRect(kNew);
    EXPECT_TRUE(WaitFor([&] { return lightIn(QRect(kNew.center() - QPoint(60, 10), QSize(120, 20))); }, 5s))
        << "the loading text in the middle of the new tile";
    EXPECT_EQ(m_camera.RequestCount(), 1u);
}

TEST_F(TileRectTest, AStoppedTileIsDrawnAtItsNewPlaceToo)
{
    m_camera.Serve("/cam", ScriptedAnswer::Ok(m_picture));
    auto worker = CToviThread::Create(
        &m_viewer, m_surface, QString::fromStdString(m_camera.Url("/cam")), {}, {}, 1, kOld, m_env);
    ASSERT_TRUE(worker->Start());
    const QRect oldDest = FitFrameRaw(kOld, QSize(640, 480), 0, 0, 0).destination;
    ASSERT_TRUE(WaitFor([&] { return Near(At(oldDest.center()), kSky); }));
    // The thread must have ended before the move, or a drawing of its own could be taken for the
    // one SetTileRect makes.
    worker->m_bStop = true;
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }));

    m_surface->Resize(kNew.size(), 1);
    worker->SetTileRect(kNew);
    // At once, on this thread: the stopped worker draws nothing more.
    EXPECT_TRUE(Near(At(QPoint(60, 60)), kSky)) << "the paused picture at its new place";
    EXPECT_EQ(At(QPoint(6, 6)), QColor(255, 0, 0)) << "with its stop mark";
}

} // namespace
} // namespace tovi
