#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovi::bench {

/// Snapshot cameras on loopback for the age cases: camera k answers GET /c<k>.jpg (HTTP/1.1,
/// connections kept) with the next of its pictures, each stamped with its number (PictureStamp),
/// at most fps a second (a request that comes early waits for its turn, as nginx's limit_req
/// delays it), and notes when each picture went out on the steady clock, which every process
/// of the machine shares.
class StampedCamera final {
public:
    using Bytes = std::vector<std::uint8_t>;

    /// pictures: per camera, the JPEGs to stamp (reused in turn up to kStamps pictures).
    StampedCamera(const std::vector<std::vector<Bytes>>& pictures, int fps);
    ~StampedCamera();
    StampedCamera(const StampedCamera&) = delete;
    StampedCamera& operator=(const StampedCamera&) = delete;

    bool Running() const { return m_listen >= 0 && m_port != 0; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    /// The picture path of camera k (from 1) as a camera record holds it.
    static std::string Path(int camera) { return "c" + std::to_string(camera) + ".jpg"; }
    /// When the picture with the stamp last went out of the camera before at (steady seconds).
    std::optional<double> SentBefore(int camera, int stamp, double at) const;

private:
    struct Camera;
    void Accept();
    void Serve(int client);
    bool Answer(int client, const std::string& request);

    std::vector<std::unique_ptr<Camera>> m_cameras;
    std::chrono::nanoseconds m_interval;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<int> m_clients;
    std::vector<std::thread> m_threads;
    std::thread m_accept;
};

} // namespace tovi::bench
