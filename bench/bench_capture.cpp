// Frame rate of one capture worker against nginx on loopback, beside two yardsticks measured in
// the same run: a plain pipeline (a new connection per frame, full-size decode with QImageReader,
// smooth scale, draw) and the limit of a sequential cycle (one reused libcurl handle, decode at
// the scale the worker picks, the same draw). Also CPU per cycle for an unchanged and a changing
// picture, and the resident size of one worker over many cycles.

#include "capture/CToviThread.h"
#include "capture/FrameFit.h"
#include "platform/DrawingSurface.h"
#include "platform/HttpClient.h"
#include "platform/JpegDecoder.h"
#include "platform/TempFolder.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/ResidentSize.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/store/TempDir.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <curl/curl.h>
#include <pthread.h>
#include <sched.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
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

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void WriteFile(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct WorkerRun {
    double fps = 0;
    double cpuMsPerCycle = 0;
    std::vector<double> residentAt; // MiB after each of the asked cycle counts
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
            shared->cpuStart = ThreadCpuSeconds();
        } else if (done == kWarmUp + frames) {
            shared->end = Clock::now();
            shared->cpuEnd = ThreadCpuSeconds();
        }
        for (int count : shared->residentCounts)
            if (done == count)
                shared->residentAt.push_back(tovi::test::ResidentMiB());
    };
    auto worker = tovi::CToviThread::Create(nullptr, surface, QString::fromStdString(url), {}, {}, 1, 0, 0,
        tile.width(), tile.height(), env);
    if (!worker->Start())
        return {};
    while (shared->cycles < kWarmUp + frames && !worker->IsEnded())
        std::this_thread::sleep_for(1ms);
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

// One reused handle, decode at the worker's scale, the worker's draw; nothing else.
LimitRun RunLimit(const std::string& url, QSize tile, int frames)
{
    QImage screen(tile, QImage::Format_RGB32);
    std::vector<std::uint8_t> body;
    CURL* curl = curl_easy_init();
    QSize cover = tile;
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
        auto picture = tovi::DecodeJpeg(body, cover);
        const auto t2 = Clock::now();
        if (!picture)
            break;
        const QSize size(picture->width, picture->height);
        const auto fit = tovi::FitFrame(QRect(QPoint(0, 0), tile), size, 0, 0, 0);
        cover = tovi::CoverSize(*fit, size);
        const double sx = double(picture->image.width()) / size.width();
        const double sy = double(picture->image.height()) / size.height();
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(fit->destination), picture->image,
            QRectF(fit->source.x() * sx, fit->source.y() * sy, fit->source.width() * sx, fit->source.height() * sy));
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
    } kinds[] = {{"camera", "camera-like (plasma, light noise)", 3}, {"grainy", "grainy (plasma, heavy noise)", 24}};
    for (const auto& kind : kinds) {
        for (const QSize& size : pictures) {
            WriteFile(site / (kind.file + std::to_string(size.width()) + ".jpg"),
                tovi::test::EncodeTestJpeg(size.width(), size.height(), 1, 85, kind.noise));
        }
    }
    tovi::test::NginxFixture nginx(site.Path());
    if (!nginx.Running()) {
        std::printf("nginx did not start: %s\n", nginx.ErrorLog().c_str());
        return 1;
    }
    // The worker's temporary files go where they go on a desktop: a private folder in memory
    // ($XDG_RUNTIME_DIR, else /dev/shm), or under TOVI_BENCH_TEMP when that is set.
    tovi::test::TempDir work;
    const QString parent = qEnvironmentVariableIsSet("TOVI_BENCH_TEMP") ? qEnvironmentVariable("TOVI_BENCH_TEMP")
        : qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")                 ? qEnvironmentVariable("XDG_RUNTIME_DIR")
                                                                       : QStringLiteral("/dev/shm");
    const QString name = QStringLiteral("tovi-bench-%1").arg(getpid());
    const auto temp = tovi::MakePrivateFolder(parent, name);
    if (!temp) {
        std::printf("no private folder under %s\n", qPrintable(parent));
        return 1;
    }
    std::printf("temporary files in %s\n", qPrintable(*temp));
    struct RemoveAfter {
        std::filesystem::path folder;
        ~RemoveAfter()
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } removeAfter{temp->toStdString()};

    const QSize tiles[] = {QSize(240, 268), QSize(1920, 1080)};
    for (const auto& kind : kinds) {
        const std::string prefix = kind.file;
        std::printf("pictures: %s, 1920x1080 is %zu KB\n", kind.name,
            static_cast<std::size_t>(std::filesystem::file_size(site / (prefix + "1920.jpg")) / 1024));
        for (const QSize& picture : pictures) {
            for (const QSize& tile : tiles) {
                const std::string url = nginx.Url("/" + prefix + std::to_string(picture.width()) + ".jpg");
                const int frames = tile.width() > 1000 ? 60 : 200;
                // Three rounds in turn, the best of each kept: other load on the machine only slows.
                WorkerRun worker;
                double plain = 0;
                LimitRun limit;
                for (int round = 0; round < 3; ++round) {
                    const WorkerRun w = RunWorker(url, tile, frames, *temp, true);
                    if (w.fps > worker.fps)
                        worker = w;
                    plain = std::max(plain, AtIdlePriority([&] { return RunPlain(url, tile, frames); }));
                    const LimitRun l = AtIdlePriority([&] { return RunLimit(url, tile, frames); });
                    if (l.fps > limit.fps)
                        limit = l;
                }
                std::printf("capture %dx%d into %dx%d: worker %.1f fps; plain %.1f fps; limit %.1f fps\n",
                    picture.width(), picture.height(), tile.width(), tile.height(), worker.fps, plain, limit.fps);
                std::printf("  limit steps: fetch %.2f ms, decode %.2f ms, draw %.2f ms; worker CPU %.2f ms per cycle\n",
                    limit.fetchMs, limit.decodeMs, limit.drawMs, worker.cpuMsPerCycle);
                std::fflush(stdout);
            }
        }
    }

    // An unchanged picture against one that changes every cycle, from the same kind of server.
    {
        const Bytes first = tovi::test::EncodeTestJpeg(1920, 1080, 1, 85, 3);
        const Bytes second = tovi::test::EncodeTestJpeg(1920, 1080, 2, 85, 3);
        tovi::test::TestCameraServer camera;
        std::atomic<unsigned> served{0};
        camera.SetHandler([&](const tovi::test::RecordedRequest& request) {
            const bool changing = request.target == "/changing.jpg";
            const Bytes& body = changing && (served++ % 2 == 1) ? second : first;
            return tovi::test::ScriptedAnswer::Ok(std::string(body.begin(), body.end()));
        });
        for (const QSize& tile : tiles) {
            const WorkerRun same = RunWorker(camera.Url("/same.jpg"), tile, 100, *temp, false);
            camera.ClearRequests();
            const WorkerRun changing = RunWorker(camera.Url("/changing.jpg"), tile, 100, *temp, false);
            camera.ClearRequests();
            std::printf("cpu per cycle 1920x1080 into %dx%d: unchanged %.2f ms; changing %.2f ms (%.0f%%)\n",
                tile.width(), tile.height(), same.cpuMsPerCycle, changing.cpuMsPerCycle,
                100.0 * same.cpuMsPerCycle / changing.cpuMsPerCycle);
        }
    }

    // Resident size of the process with one worker running.
    {
        const WorkerRun run = RunWorker(nginx.Url("/p640.jpg"), QSize(240, 268), 10000 - kWarmUp, *temp, true, {1000, 10000});
        if (run.residentAt.size() == 2)
            std::printf("resident with one worker (640x480 into 240x268): after 1000 cycles %.1f MiB; after 10000 cycles %.1f MiB\n",
                run.residentAt[0], run.residentAt[1]);
    }
    tovi::CToviThread::EndAll();
    curl_global_cleanup();
    return 0;
}
