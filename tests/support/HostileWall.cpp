/*
 * Runs the program against a wall of good, slow, changing and broken cameras on loopback and
 * judges what its screen shows. The constructor starts the camera servers, ffmpeg and nginx,
 * collects failures in m_problem and writes the program's folder last, when the addresses are
 * known. Start launches the program and a timeline thread that takes one camera away, lets another
 * recover and brings the first back. Cameras() copies out the expectations with the traffic
 * counted so far; m_mutex guards the server the timeline swaps. TileHeight and CheckTile work on a
 * screenshot alone.
 */
#include "tests/support/HostileWall.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Certificates.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/NginxFixture.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/SpawnLogged.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/XDisplay.h"

namespace tovi::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// When the timed cameras change, from the program's start.
constexpr auto kRecoveredAt = 15s; // the 503 camera is ready
constexpr auto kDownAt = 8s;       // the camera that goes away for 10 s
constexpr auto kBackAt = 18s;
constexpr int kStreamFps = 25;
constexpr int kEndingStreamParts = 10;
constexpr std::uint32_t kBannerGrey = 0x282828; // DrawingSurface's banner strip

// A broken camera is spared: with the pause after faults, about one request a second at most.
constexpr double kSparedPerSecond = 1.0;
// A live camera faster than the screen is asked once a refresh, a little slack for timers.
constexpr double kPacedPerSecond = HostileWall::kRefreshHz * 1.1;

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string WallJpeg(std::uint32_t colour)
{
    return Text(FlatJpeg(colour, HostileWall::kPictureWidth, HostileWall::kPictureHeight));
}

// A picture with restart markers, cut just before the marker after its first quarter and closed
// with an end marker, as a camera's encoder that gives up mid-picture leaves it.
std::string RestartCutJpeg()
{
    // Strips are 16 pixels high, and the cut falls before marker number strips / 4. A height of
    // 480 would give 30 strips and a cut before the 7th marker.
    const int strips = HostileWall::kPictureHeight / 16;
    const Bytes whole = RestartMarkedJpeg(HostileWall::kPictureWidth, strips);
    std::size_t scan = 0;
    // Finds the start-of-scan marker (FF DA). Counting starts there because the header segments
    // before it may hold the same byte pairs by chance, while in scan data a literal FF is
    // followed by 00, so FF D0 to FF D7 is a real restart marker.
    for (std::size_t i = 0; i + 1 < whole.size() && scan == 0; ++i) {
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scan = i;
    }
    int seen = 0;
    for (std::size_t i = scan; i + 1 < whole.size(); ++i) {
        if (whole[i] == 0xFF && whole[i + 1] >= 0xD0 && whole[i + 1] <= 0xD7 && ++seen == strips / 4) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(i));
            cut.insert(cut.end(), {0xFF, 0xD9});
            return Text(cut);
        }
    }
    // Too few markers give an empty string, which the constructor reports in m_problem.
    return {};
}

// A socket listens on 127.0.0.1:port (from /proc: a connection to look would be ffmpeg's one
// client).
bool Listens(std::uint16_t port)
{
    std::ifstream tcp("/proc/net/tcp");
    char local[16];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    for (std::string line; std::getline(tcp, line);) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if (address == local && state == "0A")
            return true;
    }
    return false;
}

bool Alive(pid_t pid)
{
    // With WNOHANG, waitpid gives 0 only while the child still runs.
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// Sets pid to -1, so a second call for the same child does nothing.
void EndChild(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    WaitOrKill(pid, 5s);
    pid = -1;
}

} // namespace

// One camera of the wall with whatever serves it. server is null for the nginx and ffmpeg cameras,
// and for the camera that goes down while it is away, so it must be tested before use.
struct HostileWall::Camera {
    WallCamera info;
    std::string path = "snap.jpg";
    std::string address;
    std::unique_ptr<TestCameraServer> server;
    bool ffmpeg = false;
    bool nginx = false;
};

HostileWall::HostileWall()
{
    m_folder = m_dir / "wall";
    m_runtime = m_dir / "runtime";
    fs::create_directory(m_folder);
    fs::create_directory(m_runtime);
    fs::permissions(m_runtime, fs::perms::owner_all);

    // Each picture is encoded once, and the handlers share it through the pointer instead of
    // encoding it again for a request.
    const auto picture
        = [](std::uint32_t colour) { return std::make_shared<const std::string>(WallJpeg(colour)); };
    const auto server = [] { return std::make_unique<TestCameraServer>(); };
    const auto add
        = [this](WallCamera info, std::unique_ptr<TestCameraServer> s, std::string path = "snap.jpg") {
              Camera camera;
              camera.info = std::move(info);
              camera.path = std::move(path);
              // The address has to be read while s still owns the server; the move below leaves s
              // empty.
              if (s)
                  camera.address = s->Address();
              camera.server = std::move(s);
              AddCamera(std::move(camera));
          };
    // live and broken are templates. with() takes them by value, so changing one camera's
    // expectations leaves the next camera's starting point as it was.
    WallCamera live;
    live.mostPerSecond = kPacedPerSecond;
    live.leastRequests = 20;
    WallCamera broken;
    broken.shows = TileShows::Banner;
    broken.mostPerSecond = kSparedPerSecond;
    broken.leastRequests = 2;
    const auto with = [](WallCamera info, std::string kind, std::uint32_t colour) {
        info.kind = std::move(kind);
        info.colour = colour;
        return info;
    };

    {
        auto s = server();
        const auto jpeg = picture(0xE03030);
        s->SetHandler([jpeg](const RecordedRequest&) { return ScriptedAnswer::Ok(*jpeg); });
        add(with(live, "good", 0xE03030), std::move(s));
    }
    {
        // A live camera whose picture changes every request (two shades of one colour).
        auto s = server();
        const auto a = picture(0x30C040);
        const auto b = picture(0x34C444);
        // The counter sits behind a pointer because an atomic cannot be copied along with the
        // handler. The first request counts to 1 and gets a, the second gets b. The shades differ
        // by 4 in each channel, well inside the tolerance of 24 that CheckTile allows around the
        // first one.
        auto turn = std::make_shared<std::atomic<int>>(0);
        s->SetHandler(
            [a, b, turn](const RecordedRequest&) { return ScriptedAnswer::Ok(*((++*turn % 2) ? a : b)); });
        add(with(live, "changing", 0x30C040), std::move(s));
    }
    {
        // About 1.2 s a picture, in four pieces.
        auto s = server();
        const auto jpeg = picture(0x3050E0);
        s->SetHandler([jpeg](const RecordedRequest&) {
            ScriptedAnswer answer = ScriptedAnswer::Ok(*jpeg);
            // The + 1 keeps the count at four when the size does not divide evenly: 10003 bytes go
            // out as three pieces of 2501 and one of 2500, where pieces of 2500 would leave a
            // fifth of 3 bytes.
            answer.pieceSize = jpeg->size() / 4 + 1;
            answer.pieceDelay = 300ms;
            return answer;
        });
        WallCamera slow = with(live, "slow", 0x3050E0);
        slow.leastRequests = 5;
        add(std::move(slow), std::move(s));
    }
    {
        // A rebooting camera: 503 until it is ready, then pictures.
        auto s = server();
        const auto jpeg = picture(0xE0C020);
        // Taken before add(), so the current size is the index this camera is about to get.
        // Cameras() finds it again by that index.
        m_rebootIndex = m_cameras.size();
        s->SetHandler([jpeg, this](const RecordedRequest&) {
            if (!m_recovered)
                return ScriptedAnswer::Status(503, "starting");
            // Only the first picture after recovery sets this, while the value is still negative.
            // A request at 16.5 s gives 1.5, the seconds the program took to notice the camera was
            // ready.
            if (m_rebootBack < 0)
                m_rebootBack = std::chrono::duration<double>(Clock::now() - m_started - kRecoveredAt).count();
            return ScriptedAnswer::Ok(*jpeg);
        });
        WallCamera reboot = with(live, "503 then good", 0xE0C020);
        reboot.comesBack = true;
        add(std::move(reboot), std::move(s));
    }
    {
        auto s = server();
        m_downIndex = m_cameras.size();
        // The program's folder holds this address for the whole run, so the timeline must reopen
        // the camera on the same port.
        m_downPort = s->Port();
        const auto jpeg = picture(0xC030C0);
        s->SetHandler([jpeg](const RecordedRequest&) { return ScriptedAnswer::Ok(*jpeg); });
        WallCamera down = with(live, "down 10 s", 0xC030C0);
        down.comesBack = true;
        add(std::move(down), std::move(s));
    }
    {
        // Added without an address; StartNginx fills it in once the TLS server runs.
        Camera tls;
        tls.info = with(live, "TLS self-signed", 0x20C0C0);
        tls.nginx = true;
        tls.path = "wall.jpg";
        AddCamera(std::move(tls));
    }
    {
        auto s = server();
        // The answer itself is an ordinary success that carries just the first 700 bytes of the
        // JPEG, so the fault lies in the picture. The next camera announces the whole picture and
        // breaks the connection halfway instead.
        const auto cut = std::make_shared<const std::string>(picture(0x808000)->substr(0, 700));
        s->SetHandler([cut](const RecordedRequest&) { return ScriptedAnswer::Ok(*cut); });
        add(with(broken, "cut short", 0), std::move(s));
    }
    {
        auto s = server();
        const auto jpeg = picture(0x008080);
        s->SetHandler([jpeg](const RecordedRequest&) {
            ScriptedAnswer answer = ScriptedAnswer::Ok(*jpeg);
            answer.resetAfter = jpeg->size() / 2;
            return answer;
        });
        add(with(broken, "reset mid-body", 0), std::move(s));
    }
    {
        auto s = server();
        const auto cut = std::make_shared<const std::string>(RestartCutJpeg());
        if (cut->empty())
            m_problem += "no restart-marked picture; ";
        s->SetHandler([cut](const RecordedRequest&) { return ScriptedAnswer::Ok(*cut); });
        add(with(broken, "restart cut", 0), std::move(s));
    }
    {
        auto s = server();
        // WriteFolder passes on a name, an address and a path but no login, so the program meets
        // the refusal.
        s->RequireAuth(AuthScheme::Basic, "admin", "secret");
        const auto jpeg = picture(0x800080);
        s->SetHandler([jpeg](const RecordedRequest&) { return ScriptedAnswer::Ok(*jpeg); });
        add(with(broken, "401", 0), std::move(s));
    }
    {
        auto s = server();
        s->SetHandler([](const RecordedRequest&) { return ScriptedAnswer::Status(404, "no such picture"); });
        add(with(broken, "404", 0), std::move(s));
    }
    {
        auto s = server();
        s->SetHandler([](const RecordedRequest&) {
            ScriptedAnswer answer;
            answer.neverAnswer = true;
            return answer;
        });
        WallCamera hanging = with(broken, "hanging", 0);
        // A request here gets no answer, so one is enough, where the other broken cameras must see
        // at least two.
        hanging.leastRequests = 1;
        add(std::move(hanging), std::move(s));
    }
    {
        Camera ffmpeg;
        ffmpeg.info = with(live, "MJPEG ffmpeg", 0xF08020);
        ffmpeg.info.stream = true;
        // ffmpeg keeps no request count to read; Cameras() reports whether its process still runs
        // instead.
        ffmpeg.info.counted = false;
        ffmpeg.info.leastRequests = 1;
        ffmpeg.ffmpeg = true;
        ffmpeg.path = "stream";
        // Must come before AddCamera, which moves the camera away: StartFfmpeg writes the address
        // into it. A camera whose ffmpeg failed is still added, and m_problem tells of it.
        if (!StartFfmpeg(ffmpeg))
            m_problem += "ffmpeg's listener did not start; ";
        AddCamera(std::move(ffmpeg));
    }
    const auto streamCamera = [&](std::string kind, std::uint32_t colour, StreamDeviation deviation) {
        auto s = server();
        // The XOR flips one bit per channel, so the two frames differ by 4 in each (0x80E0F0 and
        // 0x84E4F4) and both still pass for the camera's colour. At 25 frames a second the parts
        // are 40 ms apart.
        const ScriptedAnswer answer = ScriptedAnswer::Stream({WallJpeg(colour), WallJpeg(colour ^ 0x040404)},
            deviation, std::chrono::milliseconds(1000 / kStreamFps));
        s->SetHandler([answer](const RecordedRequest&) { return answer; });
        WallCamera info = with(live, std::move(kind), colour);
        info.stream = true;
        info.leastRequests = 1;
        add(std::move(info), std::move(s), "video.mjpg");
    };
    streamCamera("MJPEG VLC", 0x80E0F0, StreamDeviation::Vlc);
    streamCamera("MJPEG", 0xF080C0, StreamDeviation::Standard);
    {
        // Ten parts, then the stream ends; the camera then refuses until the run's end.
        auto s = server();
        std::vector<std::string> parts(kEndingStreamParts, WallJpeg(0xA0A0F0));
        // The queued answer serves the first request, and the handler those after it. Ten parts
        // 100 ms apart make a stream of about one second.
        s->QueueAnswer(ScriptedAnswer::Stream(parts, StreamDeviation::Standard, 100ms, true));
        s->SetHandler([](const RecordedRequest&) { return ScriptedAnswer::Status(503, "stream gone"); });
        WallCamera ending = with(broken, "stream ends", 0xA0A0F0);
        // The last picture is expected to stay visible, so this camera keeps its colour, unlike
        // the other broken ones, which have 0.
        ending.shows = TileShows::PictureUnderBanner;
        add(std::move(ending), std::move(s), "video.mjpg");
    }
    // Runs after the TLS camera has been added, since it looks for it in the list, and before
    // WriteFolder, which needs its address.
    if (!StartNginx())
        m_problem += "nginx with TLS did not start; ";
    WriteFolder();
}

// The program ends first, while its cameras still answer. The timeline thread uses the members, so
// it is joined before they go; destroying a thread that is still joinable would terminate the
// process.
HostileWall::~HostileWall()
{
    Stop();
    m_stopping = true;
    if (m_timeline.joinable())
        m_timeline.join();
    EndChild(m_ffmpeg);
}

void HostileWall::AddCamera(Camera camera)
{
    m_cameras.push_back(std::make_unique<Camera>(std::move(camera)));
}

bool HostileWall::StartFfmpeg(Camera& camera)
{
    const std::uint16_t port = FreeLoopbackPort();
    if (port == 0 || ::access("/usr/bin/ffmpeg", X_OK) != 0)
        return false;
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%06X", camera.info.colour);
    const std::string size
        = std::to_string(HostileWall::kPictureWidth) + "x" + std::to_string(HostileWall::kPictureHeight);
    camera.address = "127.0.0.1:" + std::to_string(port);
    // One client, then it ends: while it runs, the program's first connection is still open.
    m_ffmpeg = SpawnLogged("/usr/bin/ffmpeg",
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
            "color=c=" + std::string(colour) + ":s=" + size + ":r=" + std::to_string(kStreamFps), "-c:v",
            "mjpeg", "-q:v", "3", "-f", "mpjpeg", "-listen", "1", "http://" + camera.address + "/stream"},
        {}, (m_dir / "ffmpeg.log").string());
    return m_ffmpeg > 0 && WaitUntilReady(m_ffmpeg, 20s, [port] { return Listens(port); });
}

// Needs the TLS camera in m_cameras already: its path names the file to serve and its colour fills
// the picture. The address is set only after nginx is found running, so a failure leaves it empty.
bool HostileWall::StartNginx()
{
    if (!NginxFixture::Available())
        return false;
    const fs::path certs = m_dir / "certs";
    const fs::path site = m_dir / "site";
    fs::create_directory(certs);
    fs::create_directory(site);
    if (!MakeCertificate(certs, "camera", "IP:127.0.0.1", true))
        return false;
    Camera* tls = nullptr;
    for (auto& camera : m_cameras) {
        if (camera->nginx)
            tls = camera.get();
    }
    std::ofstream(site / tls->path, std::ios::binary) << WallJpeg(tls->info.colour);
    m_nginx = std::make_unique<NginxFixture>(site, TlsSite(certs, "camera"));
    if (!m_nginx->Running())
        return false;
    tls->address = "https://" + m_nginx->Address();
    return true;
}

void HostileWall::WriteFolder()
{
    FolderGroup group{u"Стена", {}};
    // Copying char by char into UTF-16 is right for ASCII only, so camera kinds must stay ASCII.
    for (const auto& camera : m_cameras)
        group.cameras.push_back({std::u16string(camera->info.kind.begin(), camera->info.kind.end()),
            camera->address, camera->path});
    const std::string problem = WriteProgramFolder(m_folder, {group});
    if (!problem.empty())
        m_problem += problem + "; ";
}

// Call once per object: assigning a new thread over one that has not been joined terminates the
// process. m_started is set before the program and the timeline start because the change times and
// the comeback times are measured from it.
pid_t HostileWall::Start(const std::string& display, const std::vector<std::string>& extraArgs)
{
    std::vector<std::string> args{"--group", kGroup};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    m_started = Clock::now();
    m_pid = StartProgram(m_folder, display, m_runtime, args, (m_dir / "program.log").string());
    m_timeline = std::thread([this] { Timeline(); });
    return m_pid;
}

void HostileWall::Timeline()
{
    // Sleeps in steps of 20 ms so that the destructor's join is not held up until the next change.
    // False means the wall is being torn down and the timeline must return.
    const auto waitUntil = [this](Clock::duration at) {
        while (!m_stopping && Clock::now() < m_started + at)
            std::this_thread::sleep_for(20ms);
        return !m_stopping;
    };
    if (!waitUntil(kDownAt))
        return;
    {
        // The server is taken out and its counts are saved under one lock, so Cameras() sees
        // either the live server or the saved counts. Stopping it happens outside the lock, so
        // readers don't wait for it, and leaving the block destroys it well before its port is
        // opened again.
        std::unique_ptr<TestCameraServer> gone;
        {
            std::lock_guard lock(m_mutex);
            gone = std::move(m_cameras[m_downIndex]->server);
            m_downRequestsBefore = gone->RequestCount();
            m_downConnectionsBefore = gone->ConnectionCount();
        }
        gone->Stop();
    }
    if (!waitUntil(kRecoveredAt))
        return;
    m_recovered = true;
    if (!waitUntil(kBackAt))
        return;
    // The new server counts from zero, which is why the earlier counts were saved. As with the
    // rebooting camera, the first request fixes the comeback time: one at 20.5 s gives 2.5. The
    // lock is needed only to put the server in the list.
    auto back = std::make_unique<TestCameraServer>(m_downPort);
    const auto jpeg = std::make_shared<const std::string>(WallJpeg(m_cameras[m_downIndex]->info.colour));
    back->SetHandler([jpeg, this](const RecordedRequest&) {
        if (m_downBack < 0)
            m_downBack = std::chrono::duration<double>(Clock::now() - m_started - kBackAt).count();
        return ScriptedAnswer::Ok(*jpeg);
    });
    std::lock_guard lock(m_mutex);
    m_cameras[m_downIndex]->server = std::move(back);
}

// Gives the program's exit status, or -1 when none is running or a signal ended it. Clearing m_pid
// lets the destructor call this again after a test already has.
int HostileWall::Stop()
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, SIGTERM);
    const int status = WaitOrKill(m_pid, 20s);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string HostileWall::Log() const
{
    std::ifstream in(m_dir / "program.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<WallCamera> HostileWall::Cameras() const
{
    std::vector<WallCamera> out;
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
        const Camera& camera = *m_cameras[i];
        WallCamera info = camera.info;
        if (camera.server) {
            info.requests = camera.server->RequestCount();
            info.connections = camera.server->ConnectionCount();
        }
        // With 40 requests before the camera went down and 60 since its return, this reports 100.
        // While it is away it has no server, and the saved counts stand alone.
        if (i == m_downIndex) {
            // Before it went down, and since it came back.
            info.requests += m_downRequestsBefore;
            info.connections += m_downConnectionsBefore;
            info.backAfter = m_downBack;
        }
        if (i == m_rebootIndex)
            info.backAfter = m_rebootBack;
        // This camera has no TestCameraServer, so its requests come from nginx's own count.
        if (camera.nginx && m_nginx)
            info.requests = m_nginx->RequestCount();
        if (camera.ffmpeg) {
            info.streamOpen = Alive(m_ffmpeg);
            info.connections = info.streamOpen ? 1 : 0;
        }
        out.push_back(info);
    }
    return out;
}

// Gives the distance from one tile row to the next, measured down the column x between the status
// marks, or 0 when the marks found don't match the number of rows.
int TileHeight(const ScreenPixels& screen, int x, int rows)
{
    // A status mark is a run of a few lit pixels on the black above a picture; a picture or a
    // banner is a longer one.
    std::vector<int> marks;
    for (int y = 0; y < screen.height;) {
        int end = y;
        while (end < screen.height && !NearRgb(screen.At(x, end), 0, 30))
            ++end;
        // Only runs of 2 to 9 lit pixels count as marks.
        if (end - y >= 2 && end - y <= 9)
            marks.push_back(y);
        // The pixel at end is dark or past the bottom, so the scan resumes after it.
        y = end + 1;
    }
    // Fewer than two rows have no distance to measure and would divide by zero below.
    if (rows < 2 || marks.size() != static_cast<std::size_t>(rows))
        return 0;
    // Averages over all the gaps, rounded to the nearest pixel. Marks at 4, 124 and 245 in three
    // rows give (241 + 1) / 2 = 121.
    return (marks.back() - marks.front() + (rows - 1) / 2) / (rows - 1);
}

// Returns an empty string when the tile shows what the camera should, else the reason with the
// pixels found. It samples every second pixel of a square around the centre, 11 by 11 or 121
// points, and wants all of them to agree, so a line of text across the middle is enough to fail
// the tile.
std::string CheckTile(const ScreenPixels& screen, const TileBox& tile, const WallCamera& camera)
{
    const int cx = tile.x + tile.width / 2;
    const int cy = tile.y + tile.height / 2;
    int picture = 0, dark = 0, total = 0;
    std::uint32_t sample = 0;
    for (int y = cy - 10; y <= cy + 10; y += 2) {
        for (int x = cx - 10; x <= cx + 10; x += 2) {
            const std::uint32_t pixel = screen.At(x, y);
            ++total;
            // Colour 0 means no picture is expected; without this test a black tile would count as
            // showing one.
            picture += camera.colour != 0 && NearRgb(pixel, camera.colour, 24);
            dark += NearRgb(pixel, 0, 40);
            if (x == cx && y == cy)
                sample = pixel;
        }
    }
    // The banner spans the tile's bottom edge; its strip starts at the tile's left edge.
    const std::uint32_t corner = screen.At(tile.x + 2, tile.y + tile.height - 3);
    const bool banner = NearRgb(corner, kBannerGrey, 8);
    char shown[160];
    std::snprintf(shown, sizeof shown,
        "centre #%06X (%d of %d pixels the picture's, %d dark), bottom left #%06X", sample, picture, total,
        dark, corner);
    const bool showsPicture = picture == total;
    switch (camera.shows) {
    case TileShows::Picture:
        if (showsPicture && !banner)
            return {};
        return std::string(showsPicture ? "a banner over the picture" : "no picture") + ": " + shown;
    case TileShows::PictureUnderBanner:
        if (showsPicture && banner)
            return {};
        return std::string(showsPicture ? "no banner" : "no picture kept") + ": " + shown;
    // The tile above the banner must be black: an old picture or a text left there fails, even
    // with the banner in place.
    case TileShows::Banner:
        if (dark == total && banner)
            return {};
        return std::string(!banner ? "no banner" : "a text or picture over the tile above the banner") + ": "
            + shown;
    }
    // Reached only by a value outside the three cases; being non-empty, it counts as a failure.
    return "?";
}

} // namespace tovi::test
