#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>

struct xcb_connection_t;

namespace tovi::bench {

/// bench_viewer's eye on the X server, the same for every program it measures: a program's
/// window is found by its process, and each tile of it counts a picture shown when the X server
/// has been given new pixels there (the Damage extension tells) and the stamp (PictureStamp) in
/// the tile's middle is another picture's than before. Each such picture's arrival is noted with
/// the steady clock's time. The watch runs on a thread of its own with a connection of its own.
class ScreenWatch final {
public:
    struct Arrival {
        std::size_t tile = 0;
        int stamp = -1;
        double seconds = 0; // steady clock, the same clock in every process of the machine
    };

    explicit ScreenWatch(const std::string& display);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool Connected() const { return m_connection != nullptr && m_damageEvent >= 0; }
    /// The largest mapped top-level window of the process, waited for up to timeoutMs; its
    /// geometry in the screen's pixels.
    struct Window {
        std::uint32_t id = 0;
        QRect geometry;
    };
    std::optional<Window> FindWindow(pid_t pid, int timeoutMs);
    /// Pixels of the screen (device pixels, RGB32).
    QImage Grab(const QRect& rect);

    /// Starts counting pictures in these tiles (screen pixels) of the window; ends any earlier
    /// watch.
    void Watch(const Window& window, const std::vector<QRect>& tiles);
    void StopWatching();
    std::vector<std::uint64_t> Shown() const;
    /// Per tile, the pixels handed to the X server there (one per rectangle drawn).
    std::vector<std::uint64_t> Puts() const;
    std::vector<Arrival> Arrivals() const;

private:
    void Run();
    void Look(std::vector<bool> touched);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_damageEvent = -1;
    std::uint32_t m_damage = 0;
    QPoint m_origin;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<QRect> m_tiles;
    std::vector<int> m_stamps;
    std::vector<std::uint64_t> m_shown;
    std::vector<std::uint64_t> m_puts;
    std::vector<Arrival> m_arrivals;
    std::thread m_thread;
};

} // namespace tovi::bench
