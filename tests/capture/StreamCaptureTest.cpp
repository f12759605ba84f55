// The worker against MJPEG streams: the test camera playing each way cameras depart from the
// standard form, and ffmpeg's own MJPEG muxer.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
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
        StreamDeviation::BoundaryInPicture, StreamDeviation::NotAPicture, StreamDeviation::NoContentType,
        StreamDeviation::Vlc));

// Without reconnect the worker ends; its tile keeps the stream's last picture under the banner.
TEST_F(StreamFixture, AStreamThatEndsIsAFailedRequestAndTheLastPictureStays)
{
    m_camera.Serve("/stream", ScriptedAnswer::Stream(m_pictures, StreamDeviation::Standard, 10ms, true));
    auto worker = StartWorker(m_camera.Url("/stream"));
    ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 20s));
    EXPECT_EQ(m_camera.RequestCount(), 1u);
    EXPECT_EQ(ReadText(m_dir / "tmp" / "1Temp.~pg"), m_pictures.back());
    EXPECT_GE(m_cycles, 1);
    EXPECT_TRUE(Near(m_surface->Copy().pixelColor(kWhole.center()), kColours[2])) << "the last picture";
    EXPECT_TRUE(test::ShownBanner(*m_surface, kWhole, {QStringLiteral("Ошибка загрузки...")}).has_value());
}

// A stream slower than the screen has every part drawn, however its parts bunch up on the way.
// The worker runs at the lowest priority: on a machine busy with other work it may be starved
// for longer than a part, and parts that reach it together rightly give way to the newest. So
// each of these counts is tried up to three times, and not judged when the machine had more work
// than cores all along; the rule that passed parts over before never drew them all in any run.
constexpr int kRuns = 3;

void ExpectAllDrawn(std::uint64_t drawn, std::uint64_t sent)
{
    if (drawn != sent && test::MachineIsBusy())
        GTEST_SKIP() << drawn << " of " << sent << " drawn on a machine with more work than cores";
    EXPECT_EQ(drawn, sent);
}

TEST_F(StreamFixture, A25FpsStreamHasEveryPartDrawn)
{
    std::vector<std::string> parts;
    for (unsigned i = 0; i < 25; ++i)
        parts.push_back(test::NoisyJpeg(QSize(320, 240), i + 1));
    m_camera.Serve("/stream", ScriptedAnswer::Stream(parts, StreamDeviation::NoLength, 40ms, true));
    std::uint64_t drawn = 0;
    for (int run = 0; run < kRuns && drawn != parts.size(); ++run) {
        m_surface = std::make_shared<DrawingSurface>(kWhole.size());
        auto worker = StartWorker(m_camera.Url("/stream"));
        ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 20s));
        drawn = m_surface->PicturesDrawn(kWhole);
        EXPECT_TRUE(ReadText(m_dir / "tmp" / "1Temp.~pg") == parts.back())
            << "the last part, ended by the stream's end";
    }
    ExpectAllDrawn(drawn, parts.size());
}

struct BrokenCase {
    const char* name;
    std::function<ScriptedAnswer(const std::string& picture)> answer;
    const char* banner;
};

class BrokenStreamTest : public StreamFixture, public ::testing::WithParamInterface<BrokenCase> { };

// A stream that can give no picture says why within 10 s and is a failed cycle: the pause, then
// the camera is asked again.
TEST_P(BrokenStreamTest, SaysWhyWithinTenSecondsAndIsAskedAgainAfterThePause)
{
    m_env.backOffUnit = 50ms;
    m_camera.Serve("/stream", GetParam().answer(m_pictures.front()));
    const auto start = std::chrono::steady_clock::now();
    auto worker = StartWorker(m_camera.Url("/stream"));
    const QString banner = QString::fromUtf8(GetParam().banner);
    ASSERT_TRUE(WaitFor([&] { return test::ShownBanner(*m_surface, kWhole, {banner}).has_value(); }, 10s))
        << GetParam().banner;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(m_camera.WaitForRequests(2, 10s)) << "asked again after the pause";
    EXPECT_FALSE(worker->IsEnded());
    worker->m_bStop = true;
    EXPECT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 10s));
}

using test::BrokenStream;
ScriptedAnswer (*const Broken)(BrokenStream, const std::string&) = &ScriptedAnswer::Broken;

INSTANTIATE_TEST_SUITE_P(Forms, BrokenStreamTest,
    ::testing::Values(BrokenCase{"WrongBoundary",
                          [](const std::string& p) { return Broken(BrokenStream::WrongBoundary, p); },
                          "в потоке другая граница кадров"},
        BrokenCase{"HtmlParts", [](const std::string& p) { return Broken(BrokenStream::HtmlParts, p); },
            "кадры потока — не JPEG"},
        BrokenCase{"PartNeverEnds",
            [](const std::string& p) { return Broken(BrokenStream::PartNeverEnds, p); },
            "кадр потока не кончается"},
        BrokenCase{"NoBoundary", [](const std::string& p) { return Broken(BrokenStream::NoBoundary, p); },
            "в потоке нет границ кадров"},
        BrokenCase{"EndlessHeader",
            [](const std::string& p) { return Broken(BrokenStream::EndlessHeader, p); },
            "заголовок кадра потока не кончается"},
        BrokenCase{"Claims10GB", [](const std::string& p) { return Broken(BrokenStream::Claims10GB, p); },
            "кадр больше допустимого размера"},
        BrokenCase{"PartOverTheCap",
            [](const std::string& p) { return ScriptedAnswer::Stream({p}, StreamDeviation::OverCap, 20ms); },
            "кадр больше допустимого размера"}),
    [](const auto& param) { return std::string(param.param.name); });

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

// ffmpeg's MJPEG muxer listening for one client; extra: more arguments before the output.
pid_t StartFfmpeg(const std::string& url, const std::string& source, const std::vector<std::string>& extra,
    const std::string& log)
{
    std::vector<std::string> args
        = {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i", source};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-f", "mpjpeg", "-listen", "1", url});
    return test::SpawnLogged("/usr/bin/ffmpeg", args, {}, log);
}

std::string FreeUrl()
{
    TestCameraServer probe; // a port that was free a moment ago
    return "http://127.0.0.1:" + std::to_string(probe.Port()) + "/stream";
}

// ffmpeg's MJPEG muxer on its own listener: a server nobody here wrote.
TEST_F(StreamFixture, FfmpegsMjpegStreamIsShownFrameByFrame)
{
    const std::string url = FreeUrl();
    const pid_t ffmpeg
        = StartFfmpeg(url, "testsrc=size=320x240:rate=10", {}, (m_dir / "ffmpeg.log").string());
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

// A real 25 fps stream, slower than the screen: every part ffmpeg sends is drawn.
TEST_F(StreamFixture, FfmpegsStreamAt25FpsHasEveryPartDrawn)
{
    constexpr std::uint64_t kFrames = 50;
    std::uint64_t drawn = 0;
    for (int run = 0; run < kRuns && drawn != kFrames; ++run) {
        m_surface = std::make_shared<DrawingSurface>(kWhole.size());
        const std::string url = FreeUrl();
        const pid_t ffmpeg = StartFfmpeg(url, "testsrc=size=640x480:rate=25",
            {"-frames:v", std::to_string(kFrames), "-q:v", "5"}, (m_dir / "ffmpeg.log").string());
        ASSERT_GT(ffmpeg, 0);
        // ffmpeg listens a moment after it starts and sends nothing before its client is there.
        std::shared_ptr<CToviThread> worker;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!worker || (worker->IsEnded() && m_surface->PicturesDrawn(kWhole) == 0))
                    worker = StartWorker(url);
                return m_surface->PicturesDrawn(kWhole) > 0;
            },
            30s));
        ASSERT_TRUE(WaitFor([&] { return worker->IsEnded(); }, 30s)) << "the stream ends after its frames";
        drawn = m_surface->PicturesDrawn(kWhole);
        test::WaitOrKill(ffmpeg, 10s);
    }
    ExpectAllDrawn(drawn, kFrames);
}

} // namespace
} // namespace tovi
