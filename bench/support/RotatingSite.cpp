#include "bench/support/RotatingSite.h"

#include <QImage>

#include "bench/meter/PictureStamp.h"
#include "tests/support/JpegSamples.h"
#include "tests/support/store/TempDir.h"

namespace tovi::bench {
namespace {

constexpr int kCameraNoise = 3;
constexpr int kQuality = 85;

std::string Folder(QSize size, int camera)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height()) + "/c" + std::to_string(camera);
}

} // namespace

std::vector<std::uint8_t> StampedJpeg(const std::vector<std::uint8_t>& jpeg, int stamp)
{
    QImage picture;
    picture.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()));
    picture = picture.convertToFormat(QImage::Format_RGB32);
    DrawStamp(picture, stamp);
    return test::EncodeRgb32Jpeg(picture.constBits(), picture.width(), picture.height(),
        static_cast<int>(picture.bytesPerLine()), kQuality);
}

RotatingSite::RotatingSite(std::filesystem::path root)
    : m_root(std::move(root))
{
}

test::NginxFixture::Extra RotatingSite::NginxConfig()
{
    // The picture of a request: (requests on its connection + connection number) mod kPictures,
    // from the last digits of each, so that the next request of a client, on the same
    // connection or on a new one, gets another picture.
    std::string map = "  map \"$connection_requests-$connection\" $tovi_picture {\n";
    for (int requests = 0; requests < 10; ++requests) {
        for (int connection = 0; connection < 10; ++connection) {
            map += "    \"~^\\d*" + std::to_string(requests) + "-\\d*" + std::to_string(connection) + "$\" "
                + std::to_string((requests + connection) % kPictures) + ";\n";
        }
    }
    map += "  }\n";
    // A paced camera answers each of its pictures kPacedFps times a second at most: nginx holds a
    // request back until its turn (per camera, so the tiles of a layout are paced each).
    map += "  limit_req_zone $tovi_camera zone=tovi_paced:1m rate=" + std::to_string(kPacedFps) + "r/s;\n";
    const std::string server = "    keepalive_requests 1000000;\n"
                               "    location ~ ^/paced/(?<tovi_camera>.+)/snap\\.jpg$ {\n"
                               "      limit_req zone=tovi_paced burst=100;\n"
                               "      try_files /$tovi_camera/p$tovi_picture.jpg =404;\n"
                               "    }\n"
                               "    location ~ ^/(?<tovi_folder>.+)/snap\\.jpg$ {\n"
                               "      try_files /$tovi_folder/p$tovi_picture.jpg =404;\n"
                               "    }\n";
    return {map, server, {}};
}

const std::vector<std::vector<std::uint8_t>>& RotatingSite::Pictures(QSize size, int camera)
{
    auto& pictures = m_pictures[Folder(size, camera)];
    if (!pictures.empty())
        return pictures;
    const std::filesystem::path folder = m_root / Folder(size, camera);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kPictures; ++i) {
        const auto seed = static_cast<unsigned>(camera * 100 + i + 1);
        pictures.push_back(
            StampedJpeg(test::EncodeTestJpeg(size.width(), size.height(), seed, kQuality, kCameraNoise), i));
        test::WriteBytes(folder / ("p" + std::to_string(i) + ".jpg"), pictures.back());
    }
    return pictures;
}

std::string RotatingSite::ChangingPath(QSize size, int camera)
{
    return Folder(size, camera) + "/snap.jpg";
}

std::string RotatingSite::UnchangedPath(QSize size, int camera)
{
    return Folder(size, camera) + "/p0.jpg";
}

std::string RotatingSite::PacedPath(QSize size, int camera)
{
    return "paced/" + ChangingPath(size, camera);
}

} // namespace tovi::bench
