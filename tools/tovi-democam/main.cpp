// tovi-democam: a simulated network camera for trying Tovi+ without one. Serves a moving test
// picture with a clock in it at /cam1.jpg, /cam2.jpg and /cam3.jpg on 127.0.0.1.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "tests/support/JpegSamples.h"
#include "tests/support/TestCameraServer.h"

namespace {

using tovi::test::ScriptedAnswer;

// Goes to stdout when asked for with --help, and to stderr when the arguments are wrong.
constexpr const char* kUsage
    = "Usage: tovi-democam [--port N] [--size WxH] [--user NAME [--password TEXT]]\n"
      "\n"
      "A simulated camera on 127.0.0.1: each request for /cam1.jpg, /cam2.jpg or /cam3.jpg\n"
      "gets a fresh JPEG picture (a moving pattern, the camera's name and the time).\n"
      "\n"
      "  --port N         port to listen on (default: a free one, printed at start)\n"
      "  --size WxH       picture size (default 640x480, at most 4096x4096)\n"
      "  --user NAME      ask for HTTP Basic authentication with this user name\n"
      "  --password TEXT  its password; without it TOVI_DEMOCAM_PASSWORD is used, since\n"
      "                   other users of this machine can read a command line\n"
      "  --help           this text\n"
      "\n"
      "In Tovi+ make a camera with the address 127.0.0.1:PORT and the picture path cam1.jpg.\n"
      "Runs until interrupted (Ctrl+C) or terminated.\n";

// Port 0 lets the system pick a free port. Without a user the server asks for no authentication.
struct Options {
    std::uint16_t port = 0;
    int width = 640;
    int height = 480;
    std::optional<std::string> user;
    std::string password;
};

// Accepts the text only if strtol uses all of it, so "80x" is refused. Empty text needs its own
// test, because strtol would return 0 with end at the terminator and port 0 is in range. A number
// too big for long comes back as the largest or smallest long and fails the range check. The copy
// supplies the terminator a string_view may lack.
std::optional<long> Number(std::string_view text, long low, long high)
{
    char* end = nullptr;
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (copy.empty() || *end != '\0' || value < low || value > high)
        return std::nullopt;
    return value;
}

// nullopt: print usage and stop (exit code in exitCode).
std::optional<Options> Parse(int argc, char** argv, int& exitCode)
{
    Options options;
    // Kept optional until the end, so that an empty password given on the command line is told
    // apart from none given and does not fall back to the environment.
    std::optional<std::string> password;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            exitCode = 0;
            return std::nullopt;
        }
        // Set ahead of the checks, so each failure below can simply return. It stays 2 after a
        // good parse too, which does no harm as main reads it only when there are no options.
        exitCode = 2;
        // Every option except help takes a value, so a last argument standing alone is an error,
        // known or not.
        if (!hasValue)
            return std::nullopt;
        const std::string_view value = argv[++i];
        if (arg == "--port") {
            const auto port = Number(value, 0, 65535);
            if (!port)
                return std::nullopt;
            options.port = static_cast<std::uint16_t>(*port);
        } else if (arg == "--size") {
            // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" leaves
            // "480x2", which Number refuses.
            const auto x = value.find('x');
            const auto w = x == std::string_view::npos ? std::nullopt : Number(value.substr(0, x), 16, 4096);
            const auto h = x == std::string_view::npos ? std::nullopt : Number(value.substr(x + 1), 16, 4096);
            if (!w || !h)
                return std::nullopt;
            options.width = static_cast<int>(*w);
            options.height = static_cast<int>(*h);
        } else if (arg == "--user") {
            options.user = std::string(value);
        } else if (arg == "--password") {
            password = std::string(value);
        } else {
            return std::nullopt;
        }
    }
    // Checked before the environment is read: a password typed without a user is an error, but a
    // variable that happens to be set is not.
    if (password && !options.user) {
        exitCode = 2;
        return std::nullopt;
    }
    if (!password) {
        if (const char* env = std::getenv("TOVI_DEMOCAM_PASSWORD"))
            password = env;
    }
    options.password = password.value_or("");
    return options;
}

// Draws a fresh picture for each request. Answer may run on several server threads at once: the
// size is fixed after construction, and Draw takes the lock before it touches the frame counters.
class DemoCamera final {
public:
    explicit DemoCamera(const Options& options)
        : m_width(options.width)
        , m_height(options.height)
    {
    }

    ScriptedAnswer Answer(const tovi::test::RecordedRequest& request)
    {
        for (int camera = 1; camera <= 3; ++camera) {
            // The whole target must match, so a query string after the name leads to the 404.
            if (request.target == "/cam" + std::to_string(camera) + ".jpg") {
                const auto jpeg = Draw(camera);
                return ScriptedAnswer::Ok(std::string(jpeg.begin(), jpeg.end()));
            }
        }
        return ScriptedAnswer::Status(
            404, "<html><body>Not found. Try /cam1.jpg, /cam2.jpg or /cam3.jpg</body></html>");
    }

private:
    tovi::test::Bytes Draw(int camera)
    {
        std::lock_guard lock(m_mutex); // one QPainter at a time over the shared font machinery
        const QDateTime now = QDateTime::currentDateTime();
        // Seconds within a ten minute cycle, 0 to just under 600. The pattern jumps once when it
        // wraps, and t * 40 stays below 24000, well within int.
        const double t = static_cast<double>(now.toMSecsSinceEpoch() % 600'000) / 1000.0;
        QImage image(m_width, m_height, QImage::Format_RGB32);
        // The three cameras get hues 0, 120 and 240, which makes them easy to tell apart.
        const int hue = (camera - 1) * 120;
        for (int y = 0; y < m_height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < m_width; ++x) {
                // A ramp of 0 to 79 across the width plus 30 on every other 32 pixel square gives
                // a lightness from 60 to 169, inside the range of fromHsl. The squares move 40
                // pixels a second.
                const int light
                    = 60 + (x * 80 / m_width) + (((x + static_cast<int>(t * 40)) / 32 + y / 32) % 2) * 30;
                line[x] = QColor::fromHsl(hue, 160, light).rgb();
            }
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 640x480 the centre moves between 96 and 544 across and 96 and 384 down, so the disc
        // of radius 40 stays whole.
        const double cx = m_width * (0.5 + 0.35 * std::sin(t * 1.3));
        const double cy = m_height * (0.5 + 0.30 * std::cos(t * 0.9));
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        painter.drawEllipse(QPointF(cx, cy), m_height / 12.0, m_height / 12.0);
        painter.setPen(Qt::white);
        // The counter is raised before use and kept per camera, so each camera's first picture
        // shows #000001.
        const QString text = QStringLiteral("cam%1  %2  #%3")
                                 .arg(camera)
                                 .arg(now.toString(QStringLiteral("HH:mm:ss.zzz")))
                                 .arg(++m_frames[camera - 1], 6, 10, QLatin1Char('0'));
        // Sized so the caption with a six-digit frame counter stays inside the picture.
        QFont font = painter.font();
        // At 640x480 this is min(48, 40) = 40 pixels; very small pictures stop at 8.
        font.setPixelSize(std::max(8, std::min(m_height / 10, m_width / 16)));
        painter.setFont(font);
        painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignBottom, text);
        // Drawing must be finished before the encoder reads the pixels directly. It is given
        // bytesPerLine because image rows may be padded.
        painter.end();
        return tovi::test::EncodeRgb32Jpeg(
            image.constBits(), m_width, m_height, static_cast<int>(image.bytesPerLine()));
    }

    int m_width;
    int m_height;
    std::mutex m_mutex;
    unsigned m_frames[3] = {0, 0, 0};
};

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const auto options = Parse(argc, argv, exitCode);
    if (!options) {
        std::fputs(kUsage, exitCode == 0 ? stdout : stderr);
        return exitCode;
    }
    // The server's threads inherit this mask, so the signals reach only sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before anything starts a thread. A signal that arrives during the start stays
    // pending and is taken by sigwait later.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Needs no display unless the user has chosen a platform; it has to be set before the
    // application object reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the clock

    // Declared before the server and so destroyed after it, because the handler keeps a reference
    // to it.
    DemoCamera camera(*options);
    std::optional<tovi::test::TestCameraServer> server;
    try {
        server.emplace(options->port);
    } catch (const std::exception& error) {
        // Shows the port that was asked for, which is 0 if the choice was left to the system.
        std::fprintf(stderr, "tovi-democam: %s (port %u)\n", error.what(), unsigned{options->port});
        return 1;
    }
    server->SetHandler(
        [&camera](const tovi::test::RecordedRequest& request) { return camera.Answer(request); });
    if (options->user)
        server->RequireAuth(tovi::test::AuthScheme::Basic, *options->user, options->password);

    std::printf("tovi-democam: serving on 127.0.0.1:%u: /cam1.jpg /cam2.jpg /cam3.jpg%s\n",
        unsigned{server->Port()}, options->user ? " (Basic authentication)" : "");
    // Output to a pipe is buffered, and without the flush a script waiting for the port number
    // would see nothing while sigwait blocks.
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server->Stop();
    return 0;
}
