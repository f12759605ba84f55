// Thread harness for the capture worker, run under ThreadSanitizer.
//
// Qt is not built with the sanitizer, so its internal locks and atomics are invisible to it.
// To keep them out of the way this harness uses std::thread for every thread of its own, hands
// the worker a prompt whose presenter is the test's (closed from a std::thread, or never) instead
// of the relay through the application's event queue, and never runs a Qt event loop. What is
// left is our own synchronisation: the control fields, the guarded capture-name hand-over, the
// drawing surface's lock, the worker registry, the prompt's wait, and thread start and join.
// Qt's painter still hands large fills to a pool of its own threads, synchronised inside Qt where
// the sanitizer cannot see it; the allocations made inside Qt's libraries are therefore left out
// (the suppression below). Memory our own code touches is still checked.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/net/HttpClient.h"
#include "platform/system/TempFolder.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScriptedAnswer;
using test::TempDir;
using test::TestCameraServer;
using test::WaitPlain;

class CaptureTsanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_program = test::MakeProgramFolder(m_dir.Path());
        m_env.clock = [this] {
            LocalTime time{2007, 1, 13, 14, 5, 9, 0};
            time.milliseconds = m_tick++;
            return time;
        };
        // Closed from a thread of the test's own, a little later.
        m_env.prompt = std::make_shared<WorkerPrompt>(
            [this](QPointer<QWidget>, const QString&, int, std::function<void()> closed) {
                ++m_boxes;
                std::lock_guard lock(m_closersMutex);
                m_closers.emplace_back([closed = std::move(closed)] {
                    std::this_thread::sleep_for(10ms);
                    closed();
                });
            });
        m_picture = test::JpegOf(QSize(320, 240), QColor(30, 140, 220));
    }

    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
        std::lock_guard lock(m_closersMutex);
        for (std::thread& closer : m_closers)
            closer.join();
    }

    std::shared_ptr<CToviThread> Start(
        const std::string& url, int tile, const QRect& rect, const CaptureEnvironment& env)
    {
        auto worker
            = CToviThread::Create(nullptr, m_surface, QString::fromStdString(url), {}, {}, tile, rect, env);
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    TempDir m_dir;
    QString m_program;
    std::atomic<unsigned> m_tick{0};
    std::atomic<int> m_boxes{0};
    std::mutex m_closersMutex;
    std::vector<std::thread> m_closers;
    CaptureEnvironment m_env;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(QSize(480, 640));
    TestCameraServer m_camera;
    std::string m_picture;
};

const QRect kTiles[] = {QRect(0, 0, 240, 213), QRect(240, 0, 240, 213), QRect(0, 213, 480, 427)};

TEST_F(CaptureTsanTest, ViewerSteersThreeWorkersWhileTheyDrawAndSave)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    std::atomic<int> changes{0};
    m_surface->SetChangedCallback([&changes] { ++changes; });
    std::vector<std::shared_ptr<CToviThread>> workers;
    for (int i = 0; i < 3; ++i)
        workers.push_back(Start(m_camera.Url("/snap.jpg"), i + 2, kTiles[i], m_env));

    // The viewer's side, on a thread of its own: commands land while cycles run.
    std::thread viewer([&] {
        for (int step = 0; step < 200; ++step) {
            CToviThread& worker = *workers[static_cast<std::size_t>(step) % 3];
            worker.m_nZoom = (step % 4) * 10;
            worker.m_nPanX = (step % 3 - 1) * 10;
            worker.m_nPanY = (step % 5 - 2) * 10;
            worker.SetCapture(QStringLiteral("Cam%1").arg(step % 3), m_program);
            if (step % 7 == 0)
                worker.m_bSaveNext = true;
            worker.m_bSaveEvery = step % 11 < 5;
            (void)worker.IsEnded();
            // The viewer takes what the workers changed, as its queued repaint does.
            (void)m_surface->TakeChanged();
            std::this_thread::sleep_for(1ms);
        }
    });
    viewer.join();
    ASSERT_TRUE(m_camera.WaitForRequests(30, 10s));
    for (const auto& worker : workers)
        worker->m_bStop = true;
    for (const auto& worker : workers)
        EXPECT_TRUE(WaitPlain([&] { return worker->IsEnded(); }));
    m_surface->Detach();
    EXPECT_GT(changes.load(), 0);
    EXPECT_FALSE(test::NamesIn(m_dir / "program").empty());
}

TEST_F(CaptureTsanTest, ViewerResizesTheSurfaceAndMovesTilesWhileWorkersDraw)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    m_camera.Serve("/stream",
        ScriptedAnswer::Stream({m_picture}, test::StreamDeviation::Standard, std::chrono::milliseconds(5)));
    std::vector<std::shared_ptr<CToviThread>> workers;
    for (int i = 0; i < 3; ++i)
        workers.push_back(Start(m_camera.Url(i == 2 ? "/stream" : "/snap.jpg"), i + 2, kTiles[i], m_env));
    ASSERT_TRUE(m_camera.WaitForRequests(5, 10s));
    // The viewer's side: each resize gives the same surface a new size and ratio, then every
    // worker its new place, as a window manager's maximize or a move to another screen does.
    std::thread viewer([&] {
        for (int step = 0; step < 60; ++step) {
            const bool wide = step % 2 == 0;
            const QSize size = wide ? QSize(640, 480) : QSize(480, 640);
            m_surface->Resize(size, step % 3 == 0 ? 1.5 : 1.0);
            for (int i = 0; i < 3; ++i) {
                const QRect tile = wide ? QRect(i * 213, 0, 213, 480) : kTiles[i];
                workers[static_cast<std::size_t>(i)]->SetTileRect(tile);
            }
            (void)m_surface->TakeChanged();
            std::this_thread::sleep_for(3ms);
        }
    });
    viewer.join();
    const int connections = m_camera.ConnectionCount();
    for (const auto& worker : workers)
        worker->m_bStop = true;
    for (const auto& worker : workers)
        EXPECT_TRUE(WaitPlain([&] { return worker->IsEnded(); }));
    m_surface->Detach();
    EXPECT_GT(connections, 0);
}

TEST_F(CaptureTsanTest, FailingCamerasDrawBannersWaitAndStopWhileTheViewerSteers)
{
    std::uint16_t closedPort = 0;
    {
        TestCameraServer gone;
        closedPort = gone.Port();
    }
    m_camera.Serve("/401.jpg", ScriptedAnswer::Status(401, "no"));
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    CaptureEnvironment env = m_env;
    env.view = ViewSettings{true, 50, true};
    env.backOffUnit = 5ms;
    std::atomic<int> notices{0};
    const std::string urls[] = {"http://127.0.0.1:" + std::to_string(closedPort) + "/snap.jpg",
        m_camera.Url("/401.jpg"), m_camera.Url("/snap.jpg")};
    std::vector<std::shared_ptr<CToviThread>> workers;
    for (int i = 0; i < 3; ++i) {
        auto worker = CToviThread::Create(
            nullptr, m_surface, QString::fromStdString(urls[i]), {}, {}, i + 2, kTiles[i], env);
        worker->SetSaveCallback([&notices](const SaveNotice&) { ++notices; });
        EXPECT_TRUE(worker->Start());
        workers.push_back(worker);
    }
    for (int step = 0; step < 200; ++step) {
        CToviThread& worker = *workers[static_cast<std::size_t>(step) % 3];
        worker.SetCapture(QStringLiteral("Cam%1").arg(step % 3), m_program);
        // A snapshot asked for stays asked for until a cycle takes it, as the viewer's does.
        if (step % 5 == 0)
            worker.m_bSaveNext = true;
        (void)m_surface->TakeChanged();
        std::this_thread::sleep_for(1ms);
    }
    // The live camera's snapshots (and the failing ones' "nothing to save") are told.
    EXPECT_TRUE(WaitPlain([&] { return notices.load() > 0; }));
    for (const auto& worker : workers)
        worker->m_bStop = true;
    for (const auto& worker : workers)
        EXPECT_TRUE(WaitPlain([&] { return worker->IsEnded(); }));
    m_surface->Detach();
}

TEST_F(CaptureTsanTest, WorkersOutliveTheirOwnersReferencesAndTheViewer)
{
    m_camera.Serve("/snap.jpg", ScriptedAnswer::Ok(m_picture));
    std::atomic<int> ended{0};
    for (int i = 0; i < 3; ++i) {
        auto worker = CToviThread::Create(nullptr, m_surface,
            QString::fromStdString(m_camera.Url("/snap.jpg")), {}, {}, i + 2, kTiles[i], m_env);
        worker->SetEndedCallback([&ended] { ++ended; });
        ASSERT_TRUE(worker->Start());
        if (i == 1)
            worker->m_bStop = true; // one ends on its own while the others run
    }
    ASSERT_TRUE(m_camera.WaitForRequests(10, 10s));
    // The viewer goes: the surface is detached and released while workers still draw into it.
    m_surface->Detach();
    m_surface.reset();
    ASSERT_TRUE(WaitPlain([&] { return ended >= 1; }));
    WorkerOwner::Instance().EndAll();
    EXPECT_EQ(ended, 3);
}

TEST_F(CaptureTsanTest, EndAllWhileWorkersDownloadAndOneWaitsOnItsPrompt)
{
    ScriptedAnswer slow = ScriptedAnswer::Ok(m_picture);
    slow.pieceSize = 256;
    slow.pieceDelay = 20ms;
    m_camera.Serve("/snap.jpg", slow);
    CaptureEnvironment neverClosed = m_env;
    std::atomic<int> waiting{0};
    neverClosed.prompt = std::make_shared<WorkerPrompt>(
        [&waiting](QPointer<QWidget>, const QString&, int, std::function<void()>) { ++waiting; });
    auto first = Start(m_camera.Url("/snap.jpg"), 2, kTiles[0], m_env);
    auto second = Start(m_camera.Url("/snap.jpg"), 3, kTiles[1], m_env);
    auto prompting = Start("http://bad host/x", 4, kTiles[2], neverClosed);
    ASSERT_TRUE(m_camera.WaitForRequests(2, 10s));
    ASSERT_TRUE(WaitPlain([&] { return waiting == 1; }));
    first->m_bSaveEvery = true;
    std::thread exit([] { WorkerOwner::Instance().EndAll(); });
    exit.join();
    EXPECT_TRUE(first->IsEnded());
    EXPECT_TRUE(second->IsEnded());
    EXPECT_TRUE(prompting->IsEnded());
}

TEST_F(CaptureTsanTest, PromptClosedFromAnotherThreadEndsTheWorker)
{
    auto worker = Start("http://bad host/x", 1, QRect(0, 0, 480, 640), m_env);
    ASSERT_TRUE(WaitPlain([&] { return worker->IsEnded(); }));
    EXPECT_EQ(m_boxes, 1);
}

} // namespace
} // namespace tovi
