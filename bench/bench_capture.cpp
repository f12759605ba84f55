// Frame rate of one capture worker against nginx on loopback, beside two yardsticks measured in
// the same run at the worker's own idle priority: a plain pipeline (a new connection per frame,
// full-size decode with QImageReader, smooth scale, draw) and the limit of a sequential cycle
// (one reused libcurl handle, decode at the fastest of all DCT scales that cover the tile, the
// same draw). Also CPU per cycle (the whole process, every thread) for an unchanged and a
// changing picture, and the resident size of one worker over many cycles.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <curl/curl.h>

#include "bench/meter/ProcessCpu.h"
#include "bench/support/DecodeLimit.h"
#include "bench/support/MemoryTempFolder.h"
#include "bench/support/PictureCheck.h"
#include "bench/support/RotatingSite.h"
#include "capture/CToviThread.h"
#include "capture/FrameFit.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/image/JpegDecoder.h"
#include "platform/net/HttpClient.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/store/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tovi::bench::ProcessCpuSeconds;
using tovi::test::Bytes;

constexpr int kWarmUp = 5;

// The yardsticks run at the worker's own idle priority, so that other load on the machine
// slows all three alike.
template <typename F>
auto AtIdlePriority(F body)
{
    decltype(body()) result{};
    std::thread thread([&] {
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
        result = body();
    });
    thread.join();
    return result;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct WorkerRun {
    double fps = 0;
    double cpuMsPerCycle = 0;
    std::vector<double> residentAt; // MiB after each of the asked cycle counts
    bool showsPicture = false;      // at the end: the cycles did draw pictures
};

// One worker, one tile that is the whole surface, timed from the cycle after the warm-up.
// redraw: a pixel of the picture is covered after every cycle, as a window repaint would, so
// the worker must decode and draw even a picture that did not change (nginx serves one file).
WorkerRun RunWorker(const std::string& url, QSize tile, int frames, const QString& tempFolder, bool redraw,
    std::vector<int> residentCounts = {})
{
    auto surface = std::make_shared<tovi::DrawingSurface>(tile);
    struct Shared {
        std::atomic<int> cycles{0};
        std::atomic<bool> finished{false}; // the last counted cycle is done, or the worker ended
        Clock::time_point start, end;
        double cpuStart = 0, cpuEnd = 0;
        std::vector<int> residentCounts;
        std::vector<double> residentAt;
    };
    auto shared = std::make_shared<Shared>();
    shared->residentCounts = std::move(residentCounts);
    tovi::CaptureEnvironment env;
    env.tempFolder = [tempFolder] { return std::optional<QString>(tempFolder); };
    tovi::DrawingSurface* canvas = surface.get();
    const QRect centre(tile.width() / 2, tile.height() / 2, 1, 1);
    env.cycleDone = [shared, frames, canvas, centre, redraw] {
        if (redraw)
            canvas->FillBlack(centre);
        const int done = ++shared->cycles;
        if (done == kWarmUp) {
            shared->start = Clock::now();
            shared->cpuStart = ProcessCpuSeconds();
        } else if (done == kWarmUp + frames) {
            shared->end = Clock::now();
            shared->cpuEnd = ProcessCpuSeconds();
        }
        for (int count : shared->residentCounts)
            if (done == count)
                shared->residentAt.push_back(tovi::test::ResidentMiB());
        if (done == kWarmUp + frames) {
            shared->finished = true;
            shared->finished.notify_all();
        }
    };
    auto worker = tovi::CToviThread::Create(
        nullptr, surface, QString::fromStdString(url), {}, {}, 1, QRect(QPoint(), tile), env);
    worker->SetEndedCallback([shared] {
        shared->finished = true;
        shared->finished.notify_all();
    });
    if (!worker->Start())
        return {};
    // Asleep until the worker is done: this thread's CPU counts too.
    shared->finished.wait(false);
    worker->m_bStop = true;
    while (!worker->IsEnded())
        std::this_thread::sleep_for(1ms);
    if (shared->cycles < kWarmUp + frames) {
        std::printf("the worker stopped early\n");
        return {};
    }
    WorkerRun run;
    run.fps = frames / Seconds(shared->end - shared->start);
    run.cpuMsPerCycle = (shared->cpuEnd - shared->cpuStart) * 1000.0 / frames;
    run.residentAt = shared->residentAt;
    run.showsPicture = tovi::bench::ShowsPicture(surface->Copy(), QRect(QPoint(0, 0), tile));
    return run;
}

std::size_t Append(char* data, std::size_t size, std::size_t count, void* sink)
{
    auto* body = static_cast<std::vector<std::uint8_t>*>(sink);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

bool Fetch(CURL* curl, const std::string& url, std::vector<std::uint8_t>& body)
{
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    return curl_easy_perform(curl) == CURLE_OK && !body.empty();
}

// New connection, full decode, smooth scale, draw.
double RunPlain(const std::string& url, QSize tile, int frames)
{
    QImage screen(tile, QImage::Format_RGB32);
    std::vector<std::uint8_t> body;
    Clock::time_point start;
    for (int frame = 0; frame < kWarmUp + frames; ++frame) {
        if (frame == kWarmUp)
            start = Clock::now();
        CURL* curl = curl_easy_init();
        const bool ok = Fetch(curl, url, body);
        curl_easy_cleanup(curl);
        if (!ok)
            return 0;
        QByteArray bytes(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        const QImage picture = reader.read();
        const QRect dest = tovi::FitFrameRaw(QRect(QPoint(0, 0), tile), picture.size(), 0, 0, 0).destination;
        const QImage scaled = picture.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&screen);
        painter.drawImage(dest.topLeft(), scaled);
    }
    return frames / Seconds(Clock::now() - start);
}

struct LimitRun {
    double fps = 0;
    double fetchMs = 0, decodeMs = 0, drawMs = 0;
};

// One reused handle, decode at the given scale, the worker's draw; nothing else.
LimitRun RunLimit(const std::string& url, QSize tile, int frames, tovi::JpegScale scale)
{
    QImage screen(tile, QImage::Format_RGB32);
    std::vector<std::uint8_t> body;
    CURL* curl = curl_easy_init();
    tovi::bench::ScaledDecoder decoder;
    LimitRun run;
    Clock::duration fetch{}, decode{}, draw{};
    Clock::time_point start;
    for (int frame = 0; frame < kWarmUp + frames; ++frame) {
        if (frame == kWarmUp) {
            start = Clock::now();
            fetch = decode = draw = {};
        }
        const auto t0 = Clock::now();
        if (!Fetch(curl, url, body))
            break;
        const auto t1 = Clock::now();
        const bool decoded = decoder.Decode(body, scale);
        const auto t2 = Clock::now();
        if (!decoded)
            break;
        const QImage& picture = decoder.Image();
        const QSize size = decoder.PictureSize(body);
        const auto fit = tovi::FitFrame(QRect(QPoint(0, 0), tile), size, 0, 0, 0);
        const double sx = double(picture.width()) / size.width();
        const double sy = double(picture.height()) / size.height();
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(fit->destination), picture,
            QRectF(fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx,
                fit->source.height() * sy));
        painter.end();
        const auto t3 = Clock::now();
        fetch += t1 - t0;
        decode += t2 - t1;
        draw += t3 - t2;
    }
    const double total = Seconds(Clock::now() - start);
    curl_easy_cleanup(curl);
    run.fps = frames / total;
    run.fetchMs = Seconds(fetch) * 1000 / frames;
    run.decodeMs = Seconds(decode) * 1000 / frames;
    run.drawMs = Seconds(draw) * 1000 / frames;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the tile texts need fonts
    curl_global_init(CURL_GLOBAL_DEFAULT);

    if (!tovi::test::NginxFixture::Available()) {
        std::printf("nginx is not installed\n");
        return 1;
    }
    tovi::test::TempDir site;
    const QSize pictures[] = {QSize(640, 480), QSize(1920, 1080), QSize(2592, 1944)};
    // Two kinds of picture: plasma with a camera's sensor noise, and a far grainier one whose
    // entropy decoding dominates at every scale.
    const struct {
        const char* file;
        const char* name;
        int noise;
    } kinds[] = {
        {"camera", "camera-like (plasma, light noise)", 3}, {"grainy", "grainy (plasma, heavy noise)", 24}};
    for (const auto& kind : kinds) {
        for (const QSize& size : pictures) {
            tovi::test::WriteBytes(site / (kind.file + std::to_string(size.width()) + ".jpg"),
                tovi::test::EncodeTestJpeg(size.width(), size.height(), 1, 85, kind.noise));
        }
    }
    // The same site also serves rotating pictures, for the changing picture's CPU per cycle.
    tovi::bench::RotatingSite rotating(site.Path());
    tovi::test::NginxFixture nginx(site.Path(), tovi::bench::RotatingSite::NginxConfig());
    if (!nginx.Running()) {
        std::printf("nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    // The worker's temporary files go where they go on a desktop: in memory.
    const tovi::bench::MemoryTempFolder memoryTemp;
    if (!memoryTemp.Path()) {
        std::printf("no private folder under %s\n", qPrintable(memoryTemp.Parent()));
        return 1;
    }
    const QString* temp = &*memoryTemp.Path();
    std::printf("temporary files in %s\n", qPrintable(*temp));

    const QSize tiles[] = {QSize(240, 268), QSize(1920, 1080)};
    for (const auto& kind : kinds) {
        const std::string prefix = kind.file;
        std::printf("pictures: %s, 1920x1080 is %zu KB\n", kind.name,
            static_cast<std::size_t>(std::filesystem::file_size(site / (prefix + "1920.jpg")) / 1024));
        for (const QSize& picture : pictures) {
            for (const QSize& tile : tiles) {
                const std::string file = prefix + std::to_string(picture.width()) + ".jpg";
                const std::string url = nginx.Url("/" + file);
                const int frames = tile.width() > 1000 ? 60 : 200;
                const tovi::bench::DecodeLimit fastest
                    = tovi::bench::FastestCoveringDecode({tovi::test::ReadBytes(site / file)},
                        tovi::bench::TileCover(QRect(QPoint(0, 0), tile), picture));
                // Three rounds in turn, the best of each kept: other load on the machine only slows.
                WorkerRun worker;
                double plain = 0;
                LimitRun limit;
                for (int round = 0; round < 3; ++round) {
                    const WorkerRun w = RunWorker(url, tile, frames, *temp, true);
                    if (w.fps > worker.fps)
                        worker = w;
                    plain = std::max(plain, AtIdlePriority([&] { return RunPlain(url, tile, frames); }));
                    const LimitRun l
                        = AtIdlePriority([&] { return RunLimit(url, tile, frames, fastest.scale); });
                    if (l.fps > limit.fps)
                        limit = l;
                }
                std::printf("capture %dx%d into %dx%d: worker %.1f fps; plain %.1f fps; limit %.1f fps\n",
                    picture.width(), picture.height(), tile.width(), tile.height(), worker.fps, plain,
                    limit.fps);
                std::printf("  limit steps: fetch %.2f ms, decode %.2f ms at %d/%d, draw %.2f ms; worker CPU "
                            "%.2f ms per cycle "
                            "(whole process)\n",
                    limit.fetchMs, limit.decodeMs, fastest.scale.num, fastest.scale.denom, limit.drawMs,
                    worker.cpuMsPerCycle);
                std::fflush(stdout);
            }
        }
    }

    // An unchanged picture against one that changes every cycle, from the same nginx.
    {
        const QSize picture(1920, 1080);
        rotating.Pictures(picture, 1);
        const std::string same = nginx.Url("/" + tovi::bench::RotatingSite::UnchangedPath(picture, 1));
        const std::string changing = nginx.Url("/" + tovi::bench::RotatingSite::ChangingPath(picture, 1));
        for (const QSize& tile : tiles) {
            const WorkerRun unchangedRun = RunWorker(same, tile, 100, *temp, false);
            const WorkerRun changingRun = RunWorker(changing, tile, 100, *temp, false);
            std::printf("cpu per cycle 1920x1080 into %dx%d (whole process): unchanged %.2f ms; changing "
                        "%.2f ms (%.0f%%)\n",
                tile.width(), tile.height(), unchangedRun.cpuMsPerCycle, changingRun.cpuMsPerCycle,
                100.0 * unchangedRun.cpuMsPerCycle / changingRun.cpuMsPerCycle);
        }
    }

    // Resident size of the process with one worker running.
    {
        const WorkerRun run = RunWorker(
            nginx.Url("/camera640.jpg"), QSize(240, 268), 10000 - kWarmUp, *temp, true, {1000, 10000});
        if (run.residentAt.size() == 2)
            std::printf("resident with one worker (640x480 into 240x268): after 1000 cycles %.1f MiB; after "
                        "10000 cycles %.1f MiB%s\n",
                run.residentAt[0], run.residentAt[1], run.showsPicture ? "" : " (but no picture was drawn)");
    }
    tovi::WorkerOwner::Instance().EndAll(); // before curl goes

    curl_global_cleanup();
    return 0;
}
