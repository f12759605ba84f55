#include "bench/support/ToviChild.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "bench/meter/ChildMeter.h"
#include "bench/meter/PictureStamp.h"
#include "bench/meter/Sharpness.h"
#include "bench/meter/ShownFrames.h"
#include "bench/support/PictureCheck.h"
#include "capture/CToviThread.h"
#include "platform/image/DrawingSurface.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerLayout.h"

namespace tovi::bench {
namespace {

// The settle time of the window before the layout starts.
constexpr int kSettleMs = 500;
constexpr int kStopWaitMs = 200;

/// What the workers report, by tile number. Each worker gets a temporary folder of its own, so
/// that the one file in it tells which tile the worker serves.
struct Tally {
    QString base;
    std::atomic<int> workers{0};
    std::array<std::atomic<std::uint64_t>, 5> frames{};
    // Which stamped picture each worker's cycle left on the surface, and when: the worker's part of
    // a picture's age (the rest is the window's).
    std::mutex mutex;
    std::shared_ptr<DrawingSurface> surface;
    std::array<std::size_t, 5> index{}; // by tile number: 1 + the tile's place in rects
    std::vector<QRect> rects;
    std::vector<ShownFrames::Arrival> drawn;
};

thread_local QString t_folder;
thread_local int t_tile = 0;

std::optional<QString> WorkerFolder(Tally& tally)
{
    const QString folder = tally.base + QStringLiteral("w%1/").arg(++tally.workers);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    t_folder = folder;
    t_tile = 0;
    return folder;
}

QString TempFileOf(int tile)
{
    return t_folder + QString::number(tile) + QStringLiteral("Temp.~pg");
}

/// The tile's file, opened once per worker: the program truncates and rewrites it in place every
/// cycle, so reading through one descriptor costs the measured process no path lookups.
struct TileFile {
    int fd = -1;
    ~TileFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
thread_local TileFile t_file;

/// The pixel the surface holds in the middle of a tile (drawing-area coordinates).
QRgb MiddleOf(const DrawingSurface& surface, const QRect& tile)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    QPainter painter(&pixel);
    const QPoint middle = tile.center();
    painter.translate(-middle);
    surface.PaintTo(painter, QRegion(QRect(middle, QSize(1, 1))));
    painter.end();
    return pixel.pixel(0, 0);
}

/// The tile's file holds a JPEG from its start marker to its end marker.
bool HoldsWholeJpeg(int fd)
{
    struct stat info { };
    unsigned char head[2]{}, tail[2]{};
    return ::fstat(fd, &info) == 0 && info.st_size >= 4 && ::pread(fd, head, 2, 0) == 2
        && ::pread(fd, tail, 2, info.st_size - 2) == 2 && head[0] == 0xFF && head[1] == 0xD8
        && tail[0] == 0xFF && tail[1] == 0xD9;
}

void CycleDone(Tally& tally)
{
    for (int tile = kTileSingle; t_tile == 0 && tile <= kTileBottom; ++tile) {
        if (QFileInfo::exists(TempFileOf(tile))) {
            t_tile = tile;
            t_file.fd = ::open(TempFileOf(tile).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        }
    }
    if (t_tile != 0 && t_file.fd >= 0 && HoldsWholeJpeg(t_file.fd))
        ++tally.frames[static_cast<std::size_t>(t_tile)];
    const double now
        = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(tally.mutex);
    const std::size_t place = t_tile != 0 ? tally.index[static_cast<std::size_t>(t_tile)] : 0;
    if (tally.surface && place != 0)
        tally.drawn.push_back({place - 1, StampOf(MiddleOf(*tally.surface, tally.rects[place - 1])), now});
}

/// Counts the viewer's paints that carry a new picture, as the plain viewer counts its own.
class PaintWatch final : public QObject {
public:
    PaintWatch(CViewerDlg& viewer, std::vector<QRect> tiles)
        : m_shown(
            tiles,
            [&viewer, tiles](std::size_t tile) {
                return CViewerDlgProbe::Surface(viewer)
                    ? CViewerDlgProbe::Surface(viewer)->PicturesDrawn(tiles[tile])
                    : 0;
            },
            [&viewer, tiles](std::size_t tile) {
                return CViewerDlgProbe::Surface(viewer)
                    ? MiddleOf(*CViewerDlgProbe::Surface(viewer), tiles[tile])
                    : QRgb(0);
            })
    {
    }
    std::uint64_t Shown(std::size_t tile) const { return m_shown.Shown(tile); }
    void PrintArrivals() const { m_shown.PrintArrivals(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_shown.Painted(static_cast<QPaintEvent*>(event)->rect());
        return QObject::eventFilter(watched, event);
    }

private:
    ShownFrames m_shown;
};

} // namespace

int RunToviChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    ChildMeter::AddOptions(parser);
    parser.addOption({QStringLiteral("tovi-child"), QStringLiteral("run as the program's side")});
    parser.addOption(
        {QStringLiteral("temp"), QStringLiteral("folder for temporary files"), QStringLiteral("folder")});
    parser.addOption(
        {QStringLiteral("address"), QStringLiteral("camera address"), QStringLiteral("host:port")});
    parser.addOption(
        {QStringLiteral("path"), QStringLiteral("a camera's picture path"), QStringLiteral("path")});
    parser.process(app);
    const QStringList paths = parser.values(QStringLiteral("path"));
    if (paths.size() != 1 && paths.size() != 3)
        return 2;
    const bool layout = paths.size() == 3;

    CameraTable cameras;
    for (int i = 0; i < paths.size(); ++i) {
        cameras.Append(CameraRecord::Camera(QStringLiteral("Камера %1").arg(i + 1).toStdU16String(),
            parser.value(QStringLiteral("address")).toStdU16String(), paths[i].toStdU16String(), u"", u""));
    }
    std::int32_t current = 0;
    std::array<std::int32_t, 3> layoutCameras{0, 1, 2};
    auto tally = std::make_shared<Tally>();
    // A folder of this child's own: the workers' folders are numbered from one in each child, and
    // files a worker of an earlier case left would tell the wrong tile.
    tally->base = parser.value(QStringLiteral("temp")) + QStringLiteral("p%1/").arg(::getpid());
    if (!QDir().mkpath(tally->base))
        return 2;
    ViewerEnvironment env;
    env.stopWaitMs = kStopWaitMs;
    env.capture.tempFolder = [tally] { return WorkerFolder(*tally); };
    env.capture.cycleDone = [tally] { CycleDone(*tally); };

    CViewerDlg viewer(ViewerOwner{cameras, current, layoutCameras, tally->base}, nullptr, env);
    const std::vector<int> tiles
        = layout ? std::vector<int>{kTileTopLeft, kTileTopRight, kTileBottom} : std::vector<int>{kTileSingle};
    std::unique_ptr<PaintWatch> paints;
    ChildMeter meter(parser, [tally, tiles, &paints] {
        std::vector<std::uint64_t> counts;
        for (int tile : tiles)
            counts.push_back(tally->frames[static_cast<std::size_t>(tile)].load());
        for (std::size_t i = 0; i < tiles.size(); ++i)
            counts.push_back(paints ? paints->Shown(i) : 0);
        return counts;
    });
    viewer.setWindowState(Qt::WindowNoState);
    viewer.setGeometry(QRect(QPoint(0, 0), meter.Window()));
    viewer.show();
    QTimer::singleShot(kSettleMs, [&] {
        if (layout)
            viewer.RunCommand(kCmdLayout21);
        const QSize area = CViewerDlgProbe::DrawingArea(viewer).size();
        std::vector<QRect> rects;
        for (int tile : tiles)
            rects.push_back(TileRect(tile, area));
        paints = std::make_unique<PaintWatch>(viewer, rects);
        {
            std::lock_guard lock(tally->mutex);
            tally->surface = CViewerDlgProbe::Surface(viewer);
            tally->rects = rects;
            for (std::size_t i = 0; i < tiles.size(); ++i)
                tally->index[static_cast<std::size_t>(tiles[i])] = i + 1;
        }
        viewer.installEventFilter(paints.get());
        meter.Start(QGuiApplication::platformName(), rects, [&viewer, rects, &paints, tally] {
            const QImage shown = viewer.grab(CViewerDlgProbe::DrawingArea(viewer)).toImage();
            const qreal ratio = shown.devicePixelRatio();
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const QRect device(QPointF(QPointF(rects[i].topLeft()) * ratio).toPoint(),
                    QSizeF(QSizeF(rects[i].size()) * ratio).toSize());
                if (!ShowsPicture(shown, device))
                    std::printf("warning: tile %zu of the program shows no picture\n", i + 1);
            }
            const QPointF centre = QPointF(rects.front().center()) * ratio;
            std::printf("sharp %s\n", IsSharp(shown, centre.toPoint()) ? "yes" : "no");
            std::fflush(stdout);
            paints->PrintArrivals();
            std::lock_guard lock(tally->mutex);
            ShownFrames::Print("drawn", tally->drawn);
        });
    });
    // The capture workers are ended by their owner when the application goes.
    return app.exec();
}

} // namespace tovi::bench
