#pragma once

// Helpers shared by the capture tests: pictures as JPEG bytes, files of a folder, bounded waits.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "capture/CaptureEnvironment.h"
#include "platform/image/DrawingSurface.h"
#include "platform/system/TempFolder.h"
#include "tests/support/PathText.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"

namespace tovi::test {

/// A private folder "tmp" in dir that env's workers download into; nullopt when it cannot be made.
inline std::optional<QString> UsePrivateTempFolder(const std::filesystem::path& dir, CaptureEnvironment& env)
{
    const std::optional<QString> temp = MakePrivateFolder(PathText(dir), QStringLiteral("tmp"));
    if (temp)
        env.tempFolder = [folder = *temp] { return std::optional<QString>(folder); };
    return temp;
}

/// The folder "program/" in dir, made, where saved frames go (with its trailing "/").
inline QString MakeProgramFolder(const std::filesystem::path& dir)
{
    std::filesystem::create_directory(dir / "program");
    return PathText(dir / "program") + QStringLiteral("/");
}

/// More runnable work than cores over the last minute: a worker at the lowest priority may then
/// be starved for longer than a stream's part, so counts of parts drawn say nothing.
inline bool MachineIsBusy()
{
    double load[1] = {0};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return getloadavg(load, 1) == 1 && load[0] > cores;
}

/// The first of texts whose banner, drawn the same way, is exactly what the tile shows.
inline std::optional<QString> ShownBanner(
    const DrawingSurface& surface, const QRect& tile, const std::vector<QString>& texts)
{
    const QImage shown = surface.Copy().copy(DrawingSurface::BannerRect(tile));
    for (const QString& text : texts) {
        DrawingSurface reference(surface.Size());
        reference.DrawBanner(tile, text);
        if (reference.Copy().copy(DrawingSurface::BannerRect(tile)) == shown)
            return text;
    }
    return std::nullopt;
}

/// A JPEG of the given size: `left` over the first `split` columns, `right` over the rest.
inline std::string JpegOf(QSize size, const QColor& left, const QColor& right = QColor(), int split = -1)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    if (split >= 0) {
        QPainter painter(&image);
        painter.fillRect(QRect(split, 0, size.width() - split, size.height()), right);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes.toStdString();
}

/// Noise, so a picture does not compress to nothing (real camera pictures do not).
inline std::string NoisyJpeg(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x]
                = qRgb(static_cast<int>(state >> 24), (x * 255) / size.width(), (y * 255) / size.height());
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

/// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string ReadText(const std::filesystem::path& file)
{
    std::vector<std::uint8_t> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

/// Within a few levels of each other in every channel (JPEG is lossy).
inline bool Near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace tovi::test
