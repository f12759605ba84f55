#include "capture/WorkerOwner.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "platform/image/DrawingSurface.h"
#include "platform/net/HttpClient.h"
#include "platform/system/TempFolder.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/ChildHalf.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using test::ScriptedAnswer;
using test::TempDir;
using test::TestCameraServer;
using test::WaitFor;
using test::WaitPlain;

constexpr const char* kChildMarker = "TOVI_OWNER_TEST_MARKER";

class WorkerOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_env.httpLimits->stallTime = 2s;
    }
    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
    }

    std::shared_ptr<CToviThread> Start(const std::string& path)
    {
        auto worker = CToviThread::Create(&m_viewer, m_surface, QString::fromStdString(m_camera.Url(path)),
            {}, {}, 1, QRect(0, 0, 320, 240), m_env);
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    TempDir m_dir;
    CaptureEnvironment m_env;
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(QSize(320, 240));
    TestCameraServer m_camera;
};

TEST_F(WorkerOwnerTest, KeepsAForgottenWorkerUntilItsThreadEndsThenReleasesItOnTheUiThread)
{
    // The picture trickles in, so the worker is inside a download when it is told to stop.
    ScriptedAnswer slow = ScriptedAnswer::Ok(test::JpegOf(QSize(64, 48), QColor(0, 200, 0)));
    slow.pieceSize = 64;
    slow.pieceDelay = 40ms;
    m_camera.Serve("/slow.jpg", slow);
    auto worker = Start("/slow.jpg");
    ASSERT_TRUE(m_camera.WaitForRequests(1, 20s));
    const std::weak_ptr<CToviThread> forgotten = worker;
    worker->m_bStop = true;
    worker.reset();
    ASSERT_FALSE(forgotten.expired()) << "the owner keeps it";
    EXPECT_FALSE(forgotten.lock()->IsEnded());
    EXPECT_EQ(WorkerOwner::Instance().Count(), 1u);
    EXPECT_TRUE(WaitFor([&] { return forgotten.expired(); })) << "released once its thread ended";
    EXPECT_EQ(WorkerOwner::Instance().Count(), 0u);
}

TEST_F(WorkerOwnerTest, EachStartReleasesTheWorkersThatHaveEnded)
{
    m_camera.Serve("/a.jpg", ScriptedAnswer::Ok(test::JpegOf(QSize(64, 48), QColor(0, 0, 200))));
    std::vector<std::weak_ptr<CToviThread>> ended;
    for (int i = 0; i < 3; ++i) {
        auto worker = Start("/a.jpg");
        worker->m_bStop = true;
        // No event loop runs, so only a start can sweep.
        ASSERT_TRUE(WaitPlain([&] { return worker->IsEnded(); }));
        ended.push_back(worker);
    }
    // No event loop has run: the first two went at the second and third start, the third is kept.
    EXPECT_TRUE(ended[0].expired());
    EXPECT_TRUE(ended[1].expired());
    EXPECT_FALSE(ended[2].expired());
    EXPECT_EQ(WorkerOwner::Instance().Count(), 1u);
    auto next = Start("/a.jpg");
    EXPECT_TRUE(ended[2].expired());
    EXPECT_EQ(WorkerOwner::Instance().Count(), 1u);
}

// The child's half of the next test: a worker left inside a download that never ends, as a
// viewer closed in the middle of one leaves it; nothing in the test ends it.
TEST(WorkerOwnerChild, LeavesAWorkerInsideADownload)
{
    TOVI_CHILD_HALF();
    const char* marker = std::getenv(kChildMarker);
    ASSERT_TRUE(marker);
    // Silent to the very end of the process: only the application's end can stop the worker.
    static auto* const camera = new TestCameraServer; // a root, not a leak
    ScriptedAnswer silent;
    silent.neverAnswer = true;
    camera->Serve("/stuck.jpg", silent);
    TempDir dir;
    const auto temp = MakePrivateFolder(QString::fromStdString(dir.Path().string()), QStringLiteral("tmp"));
    ASSERT_TRUE(temp);
    CaptureEnvironment env;
    env.tempFolder = [folder = *temp] { return std::optional<QString>(folder); };
    env.httpLimits->stallTime = std::chrono::hours(1);
    env.httpLimits->totalTime = std::chrono::hours(1);
    auto worker = CToviThread::Create(nullptr, std::make_shared<DrawingSurface>(QSize(320, 240)),
        QString::fromStdString(camera->Url("/stuck.jpg")), {}, {}, 1, QRect(0, 0, 320, 240), env);
    const std::string ended = std::string(marker) + ".ended";
    worker->SetEndedCallback([ended] { std::ofstream(ended) << "ended"; });
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(camera->WaitForRequests(1, 60s));
    std::ofstream(marker) << "inside a download";
}

// The program's end: the worker's transfer is cut short and its thread ends before the process does.
TEST(WorkerOwnerQuitTest, TheApplicationsEndEndsAWorkerStuckInADownload)
{
    TempDir dir;
    const std::string marker = (dir / "marker").string();
    // Without the end at quit the child would either wait an hour or leave its worker running.
    std::string output;
    EXPECT_TRUE(test::RunChildHalf(
        "WorkerOwnerChild.LeavesAWorkerInsideADownload", {std::string(kChildMarker) + "=" + marker}, output))
        << output;
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the child's worker was inside its download";
    EXPECT_TRUE(std::filesystem::exists(marker + ".ended")) << "and its thread ended before the process";
}

} // namespace
} // namespace tovi
