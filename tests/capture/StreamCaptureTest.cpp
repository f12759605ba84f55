// The worker against MJPEG streams: the test camera playing each way cameras depart from the
// standard form, and ffmpeg's own MJPEG muxer.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/net/HttpClient.h"
#include "platform/system/TempFolder.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/support/HttpClientProbe.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::JpegOf;
using test::Near;
using test::ReadText;
using test::ScriptedAnswer;
using test::StreamDeviation;
using test::TestCameraServer;
using test::WaitFor;

const QRect kWhole(0, 0, 480, 640);
const QColor kColours[] = {QColor(30, 140, 220), QColor(220, 60, 30), QColor(40, 200, 90)};

class StreamFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::UsePrivateTempFolder(m_dir.Path(), m_env));
        m_env.clock = [this] {
            LocalTime time{2007, 1, 13, 14, 5, 9, 0};
            time.milliseconds = m_tick++;
            return time;
        };
        m_env.httpLimits->connectTimeout = 2000ms;
        m_env.httpLimits->stallTime = 3s;
        m_env.httpLimits->bodyCap = test::kStreamOverCap;
        m_env.cycleDone = [this] { ++m_cycles; };
        fs::create_directory(m_dir / "program");
        for (const QColor& colour : kColours)
            m_pictures.push_back(JpegOf(QSize(320, 240), colour));
    }

    void TearDown() override
    {
        WorkerOwner::Instance().EndAll();
        HttpClientProbe::ResetAbort();
    }

    std::shared_ptr<CToviThread> StartWorker(const std::string& url)
    {
        auto worker = CToviThread::Create(
            &m_viewer, m_surface, QString::fromStdString(url), {}, {}, 1, kWhole, m_env);
        EXPECT_TRUE(worker->Start());
        return worker;
    }

    // The tile's file holds one whole picture of the stream, alone.
    bool FileIsOneOfThePictures() const
    {
        const std::string file = ReadText(m_dir / "tmp" / "1Temp.~pg");
        return std::find(m_pictures.begin(), m_pictures.end(), file) != m_pictures.end();
    }

    bool FileIsAJpeg() const
    {
        const std::string file = ReadText(m_dir / "tmp" / "1Temp.~pg");
        return file.size() >= 4 && file.substr(0, 2) == "\xFF\xD8"
            && file.substr(file.size() - 2) == "\xFF\xD9";
    }

    bool ShowsOneOfTheColours() const
    {
        const QColor centre = m_surface->Copy().pixelColor(kWhole.center());
        return std::any_of(
            std::begin(kColours), std::end(kColours), [&](const QColor& c) { return Near(centre, c); });
    }

    test::TempDir m_dir;
    std::atomic<unsigned> m_tick{0};
    std::atomic<int> m_cycles{0};
    CaptureEnvironment m_env;
    QWidget m_viewer;
    std::shared_ptr<DrawingSurface> m_surface = std::make_shared<DrawingSurface>(QSize(480, 640));
    TestCameraServer m_camera;
    std::vector<std::string> m_pictures;
};

class StreamDeviationTest : public StreamFixture, public ::testing::WithParamInterface<StreamDeviation> { };

// Each part is a frame over the one request; stop ends the stream at once and leaves the last
// whole picture for the paused snapshot.
TEST_P(StreamDeviationTest, EveryPartIsAFrameOverOneRequest)
{
    m_camera.Serve("/stream", ScriptedAnswer::Stream(m_pictures, GetParam(), 20ms));
    for (std::string& picture : m_pictures)
        picture = ScriptedAnswer::StreamedPicture(picture, GetParam());
    auto worker = StartWorker(m_camera.Url("/stream"));
    worker->SetCapture(QStringLiteral("Gate"), QString::fromStdString((m_dir / "program").string() + "/"));
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= 6; }, 20s)) << "frames: " << m_cycles;
    worker->m_bSaveNext = true;
    ASSERT_TRUE(WaitFor([&] { return !worker->m_bSaveNext; }, 10s));
    const int saved = m_cycles;
    ASSERT_TRUE(WaitFor([&] { return m_cycles >= saved + 2; }, 20s)); // the saved file was moved away
    EXPECT_TRUE(ShowsOneOfTheColours());
    worker->m_bStop = true;
    // The stream has no end of its own: only the stop can have ended the worker.
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 10s));
    EXPECT_EQ(m_camera.RequestCount(), 1u);
    EXPECT_TRUE(FileIsOneOfThePictures());
    const std::vector<std::string> names = test::NamesIn(m_dir / "program");
    ASSERT_EQ(names.size(), 1u);
    const std::string savedBytes = ReadText(m_dir / "program" / names.front());
    EXPECT_NE(std::find(m_pictures.begin(), m_pictures.end(), savedBytes), m_pictures.end());
    ASSERT_EQ(CToviThread::SavePausedFrame(QString::fromStdString((m_dir / "program").string() + "/"),
                  QStringLiteral("Paused"), m_env),
        std::error_code());
    const std::string paused = ReadText(m_dir / "program" / "Paused_14-5-9_2007113.jpg");
    EXPECT_NE(std::find(m_pictures.begin(), m_pictures.end(), paused), m_pictures.end()) << "a whole picture";
}

INSTANTIATE_TEST_SUITE_P(Deviations, StreamDeviationTest,
    ::testing::Values(StreamDeviation::Standard, StreamDeviation::DashedDeclared, StreamDeviation::Quoted,
        StreamDeviation::NoLength, StreamDeviation::NoFirstBoundary, StreamDeviation::BareLf,
        StreamDeviation::BlankLines, StreamDeviation::Chunked, StreamDeviation::NoPartHeaders,
        StreamDeviation::BoundaryInPicture, StreamDeviation::NotAPicture, StreamDeviation::OverCap,
        StreamDeviation::NoContentType));

TEST_F(StreamFixture, AStreamThatEndsIsAFailedRequestAndTheLastPictureStays)
{
    m_camera.Serve("/stream", ScriptedAnswer::Stream(m_pictures, StreamDeviation::Standard, 10ms, true));
    auto worker = StartWorker(m_camera.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 20s));
    EXPECT_EQ(m_camera.RequestCount(), 1u);
    EXPECT_EQ(ReadText(m_dir / "tmp" / "1Temp.~pg"), m_pictures.back());
    EXPECT_GE(m_cycles, 1);
}

// Parts that arrive faster than they are drawn are passed over for the newest: fifty parts in
// one burst are not drawn one by one, and the last of them is what stays.
TEST_F(StreamFixture, PartsThatArriveTogetherAreSkippedForTheNewest)
{
    std::vector<std::string> burst;
    for (unsigned i = 0; i < 50; ++i)
        burst.push_back(test::NoisyJpeg(QSize(320, 240), i + 1));
    ScriptedAnswer answer = ScriptedAnswer::Stream(burst, StreamDeviation::Standard, 0ms, true);
    std::string whole;
    for (const std::string& piece : answer.streamPieces)
        whole += piece;
    answer.streamPieces = {whole};
    m_camera.Serve("/stream", answer);
    auto worker = StartWorker(m_camera.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 20s));
    EXPECT_GE(m_cycles, 1);
    EXPECT_LT(m_cycles, 50);
    EXPECT_EQ(ReadText(m_dir / "tmp" / "1Temp.~pg"), burst.back());
}

// ffmpeg's MJPEG muxer on its own listener: a server nobody here wrote.
TEST_F(StreamFixture, FfmpegsMjpegStreamIsShownFrameByFrame)
{
    const std::uint16_t port = [] {
        TestCameraServer probe; // a port that was free a moment ago
        return probe.Port();
    }();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/stream";
    const pid_t ffmpeg = test::SpawnLogged("/usr/bin/ffmpeg",
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
            "testsrc=size=320x240:rate=10", "-f", "mpjpeg", "-listen", "1", url},
        {}, (m_dir / "ffmpeg.log").string());
    ASSERT_GT(ffmpeg, 0);
    // ffmpeg listens a moment after it starts; a worker that came too early fails and is retried.
    std::shared_ptr<CToviThread> worker;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!worker || worker->IsEnded()) {
                m_cycles = 0;
                worker = StartWorker(url);
            }
            return m_cycles >= 5 && !worker->IsEnded();
        },
        30s))
        << "frames: " << m_cycles;
    EXPECT_GT(qGray(m_surface->Copy().pixel(kWhole.center())) + qGray(m_surface->Copy().pixel(100, 200)), 0);
    worker->m_bStop = true;
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 10s));
    kill(ffmpeg, SIGTERM);
    test::WaitOrKill(ffmpeg, 10s);
    EXPECT_TRUE(FileIsAJpeg()) << "the last whole picture stays";
}

} // namespace
} // namespace tovi
