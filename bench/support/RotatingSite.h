#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QSize>

#include "tests/support/NginxFixture.h"

namespace tovi::bench {

/// A JPEG with its picture's number drawn into its middle (PictureStamp), at the same quality.
std::vector<std::uint8_t> StampedJpeg(const std::vector<std::uint8_t>& jpeg, int stamp);

/// Camera-like pictures (plasma with a sensor's noise) for nginx to serve: camera k at size
/// WxH has kPictures different pictures under WxH/c<k>/, picture i stamped with i. Its "snap.jpg" answers
/// each request of a client with another of them, so no frame repeats; "p0.jpg" is the same bytes every time.
/// "paced/WxH/c<k>/snap.jpg" is the same camera sending kPacedFps pictures a second.
/// nginx serves them from the page cache with sendfile, in a process of its own, so the server
/// costs neither measured side anything and is faster than any loopback server of ours.
class RotatingSite final {
public:
    static constexpr int kPictures = 5;
    static constexpr int kPacedFps = 25;

    explicit RotatingSite(std::filesystem::path root);
    /// The map and location that rotate the pictures.
    static test::NginxFixture::Extra NginxConfig();

    /// The pictures of a camera at a size, written on first use.
    const std::vector<std::vector<std::uint8_t>>& Pictures(QSize size, int camera);
    /// Picture paths as a camera record holds them (no leading "/").
    static std::string ChangingPath(QSize size, int camera);
    static std::string UnchangedPath(QSize size, int camera);
    /// The changing pictures of a camera that sends kPacedFps pictures a second.
    static std::string PacedPath(QSize size, int camera);

private:
    std::filesystem::path m_root;
    std::map<std::string, std::vector<std::vector<std::uint8_t>>> m_pictures; // by folder
};

} // namespace tovi::bench
