#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/support/store/TempDir.h"

namespace tovi::test {

class NginxFixture;
class TestCameraServer;

/// What a wall tile must show once the wall has run a while.
enum class TileShows {
    Picture,            ///< the camera's picture, no banner
    Banner,             ///< a banner and no picture (none ever came), nothing under it
    PictureUnderBanner, ///< the last picture kept, a banner over its bottom
};

/// One camera of the wall, with what the servers counted of it so far.
struct WallCamera {
    std::string kind;         ///< what it does, e.g. "cut short"
    std::uint32_t colour = 0; ///< its picture's flat colour, 0xRRGGBB (0: not flat)
    TileShows shows = TileShows::Picture;
    bool stream = false;           ///< an MJPEG stream: one connection for the whole run
    double mostPerSecond = 0;      ///< requests a second it may get at most (over the run)
    std::size_t leastRequests = 0; ///< requests it must get at least (a failing camera is retried)
    std::size_t requests = 0;      ///< counted at its server(s)
    int connections = 0;           ///< connections its server(s) accepted
    bool counted = true;           ///< false where the server cannot count (ffmpeg): see streamOpen
    bool streamOpen = false;       ///< ffmpeg's one connection is still open
    /// A camera that comes back (503 until ready, down for 10 s), and the seconds from when it was
    /// ready to its first request answered with a picture (negative while none was).
    bool comesBack = false;
    double backAfter = -1;
};

/// A group of sixteen cameras on 127.0.0.1, most of them hostile, and the program's own folder
/// (a copy of build/bin/tovi with Tovi.cdb and Tovi.tdb naming them as one group):
/// good, changing, slow, 503 for a while then good, down for 10 s then back, self-signed TLS
/// (nginx), cut short, reset mid-body, cut at a restart marker and closed with FF D9, 401, 404,
/// hanging, MJPEG as ffmpeg's listener sends it, as VLC sends it, a standard stream, a stream
/// that ends. The timed ones run from Start. The destructor stops the program and every server.
class HostileWall final {
public:
    static constexpr int kSide = 4;
    static constexpr const char* kGroup = "Стена";
    static constexpr int kPictureWidth = 400; // wider than a tile: black above the picture
    static constexpr int kPictureHeight = 240;
    /// The screen's refresh rate the wall is paced by (Xvfb's).
    static constexpr double kRefreshHz = 60;
    /// A camera that is ready again is asked within the longest pause after faults (10 s, +20%)
    /// and 2 s more for a loaded machine.
    static constexpr double kBackWithinSeconds = 10 * 1.2 + 2;

    HostileWall();
    ~HostileWall();
    HostileWall(const HostileWall&) = delete;
    HostileWall& operator=(const HostileWall&) = delete;

    /// Empty when every server runs and the folder is written; else what is missing.
    const std::string& Problem() const { return m_problem; }
    const std::filesystem::path& Folder() const { return m_folder; }

    /// Starts the program on display with extra arguments after `--group Стена`; its output goes
    /// to Log(). Time zero of the timed cameras. The program's pid, or -1.
    pid_t Start(const std::string& display, const std::vector<std::string>& extraArgs);
    pid_t Pid() const { return m_pid; }
    std::chrono::steady_clock::time_point Started() const { return m_started; }
    /// SIGTERM and the wait for the end (bounded); the exit code, -1 when killed or not started.
    int Stop();
    std::string Log() const;

    /// Every camera in tile order, with its counts now (nginx's log is read: up to 2 s).
    std::vector<WallCamera> Cameras() const;

private:
    struct Camera;
    void AddCamera(Camera camera);
    bool StartFfmpeg(Camera& camera);
    bool StartNginx();
    void WriteFolder();
    void Timeline();

    TempDir m_dir;
    std::filesystem::path m_folder;
    std::filesystem::path m_runtime;
    std::string m_problem;
    std::vector<std::unique_ptr<Camera>> m_cameras;
    std::unique_ptr<NginxFixture> m_nginx;
    pid_t m_ffmpeg = -1;
    pid_t m_pid = -1;
    std::chrono::steady_clock::time_point m_started;

    // The camera that goes down and comes back: its server is replaced on the timeline thread.
    mutable std::mutex m_mutex;
    std::size_t m_downIndex = 0;
    std::uint16_t m_downPort = 0;
    std::size_t m_downRequestsBefore = 0;
    int m_downConnectionsBefore = 0;
    std::thread m_timeline;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_recovered{false}; // the 503 camera answers with pictures
    std::size_t m_rebootIndex = 0;
    std::atomic<double> m_rebootBack{-1}; // seconds from ready to its first picture served
    std::atomic<double> m_downBack{-1};
};

/// A tile's rectangle on the screen: x, y, width, height.
struct TileBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ScreenPixels;

/// The height of a grid's tiles in a screenshot, from the status marks in their top left
/// corners down the column x (one mark in each of rows); 0 when there are not as many.
int TileHeight(const ScreenPixels& screen, int x, int rows);
/// Whether tile shows what camera must show; empty when it does, else what it shows instead.
std::string CheckTile(const ScreenPixels& screen, const TileBox& tile, const WallCamera& camera);

} // namespace tovi::test
