// Gallery pages of the viewer: the single view with the zoom bar and the camera list shown, the
// 2+1 layout, a 16:9 camera in a 5:4 viewer, shown whole with its magenta edge on every side
// (CViewerDlg_16x9_in_5x4.png), and a group's grids of 2x2 and 4x4; each shows pictures from demo
// cameras on a loopback server; and a 1+5 wall on its first of two pages, its title over it, with
// a camera mounted on its side drawn turned (CViewerDlg_wall1plus5.png).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/image/DrawingSurface.h"
#include "platform/system/ExtensionSettings.h"
#include "platform/system/WallSettings.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/TestCameraServer.h"
#include "tools/tovi-gallery/Gallery.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerLayout.h"

namespace tovi::gallery {
namespace {

using test::ScriptedAnswer;
using test::TestCameraServer;

struct DemoCamera {
    const char16_t* name;
    QColor from;
    QColor to;
};

constexpr std::array<DemoCamera, 3> kDemo{{
    {u"Ворота", QColor(40, 90, 160), QColor(200, 220, 240)},
    {u"Склад", QColor(120, 60, 20), QColor(240, 200, 120)},
    {u"Парковка", QColor(30, 110, 50), QColor(190, 240, 170)},
}};

const QSize kStandard(640, 480);

/// The demo cameras of a grid: the three above, then more of shifting colours.
DemoCamera GridCamera(int i, std::u16string& name)
{
    if (i < static_cast<int>(kDemo.size()))
        return kDemo[static_cast<std::size_t>(i)];
    name = QStringLiteral("Камера %1").arg(i + 1).toStdU16String();
    const int hue = (i * 47) % 360;
    return DemoCamera{
        name.c_str(), QColor::fromHsv(hue, 200, 120), QColor::fromHsv((hue + 30) % 360, 60, 240)};
}

std::string DemoPicture(const DemoCamera& camera, QSize size = kStandard)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, camera.from);
    gradient.setColorAt(1, camera.to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawRect(image.rect().adjusted(60, 60, -60, -60));
    if (size != kStandard) {
        // The picture's own edge, so that a page shows whether all of it is drawn.
        painter.setPen(QPen(QColor(255, 0, 255), 32));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(image.rect().adjusted(16, 16, -16, -16));
        painter.setPen(QPen(Qt::white, 6));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.drawText(
        image.rect(), Qt::AlignCenter, QString::fromUtf16(camera.name) + QStringLiteral("\n12:00:00"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes.toStdString();
}

/// Runs the events until every given tile shows a picture below its centre, where the loading
/// text never reaches.
bool WaitForPictures(const CViewerDlg& viewer, const std::vector<int>& tiles)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) { // workers run at idle priority: slow on a busy machine
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage surface = CViewerDlgProbe::Surface(viewer)->Copy();
        bool all = true;
        for (int tile : tiles) {
            QRect rect = TileRect(tile, surface.size());
            for (const Tile& laidOut : CViewerDlgProbe::Tiles(viewer).Layout().tiles) {
                if (laidOut.number == tile)
                    rect = laidOut.rect;
            }
            all = all
                && surface.pixelColor(rect.center() + QPoint(0, rect.height() / 4)) != QColor(Qt::black);
        }
        if (all)
            return true;
    }
    return false;
}

bool WaitForPictures(const CViewerDlg& viewer, std::initializer_list<int> tiles)
{
    std::vector<int> numbers(tiles);
    return WaitForPictures(viewer, numbers);
}

/// The viewer's picture once it is paused and every tile's status mark has turned red, so that
/// two renderings agree (the README's pictures are checked against the gallery's): while the
/// cameras run, each mark turns red at each request for a moment, and for long on a busy machine.
/// Null when the marks never settle.
QImage SnapshotPaused(CViewerDlg& viewer)
{
    viewer.RunCommand(kCmdPause);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QImage image = Snapshot(viewer);
        const qreal ratio = image.devicePixelRatio();
        bool red = !image.isNull();
        for (const Tile& tile : CViewerDlgProbe::Tiles(viewer).Layout().tiles) {
            // The middle of the mark, 3 pixels in from the tile's corner and 7 across.
            const QPointF middle = QPointF(tile.rect.topLeft() + QPoint(6, 6)) * ratio;
            const QColor colour = image.pixelColor(middle.toPoint());
            red = red && colour.red() > colour.green() + 60;
        }
        if (red)
            return image;
    }
    return {};
}

/// Three demo cameras (or a grid's count) behind a group, the viewer over the tree window's
/// place; with a grid it opens on the group.
class Scene {
public:
    /// wall: a wall of that shape with the second camera turned a quarter (Tovi.ini in memory).
    explicit Scene(const Context& context, int gridCameras = 0, QSize picture = kStandard,
        QRect geometry = {}, std::optional<WallShape> wall = {})
    {
        m_cameras.Append(CameraRecord::Group(u"Объект"));
        const int count = gridCameras > 0 ? gridCameras : static_cast<int>(kDemo.size());
        std::vector<std::int32_t> group;
        for (int number = 1; number <= count; ++number) {
            std::u16string name;
            const DemoCamera camera = GridCamera(number - 1, name);
            group.push_back(number);
            const std::string path = "/cam" + std::to_string(number) + ".jpg";
            m_server.Serve(path, ScriptedAnswer::Ok(DemoPicture(camera, picture)));
            m_cameras.Append(
                CameraRecord::Camera(camera.name, QString::fromStdString(m_server.Address()).toStdU16String(),
                    QString::fromStdString(path.substr(1)).toStdU16String(), u"", u""));
        }
        ViewerEnvironment env;
        env.stopWaitMs = 100;
        const QString temp = m_temp.path() + QLatin1Char('/');
        env.capture.tempFolder = [temp] { return std::optional<QString>(temp); };
        if (wall) {
            env.place = &m_settings;
            WriteCameraTurn(m_settings, QString::fromStdString(m_server.Address()),
                QStringLiteral("cam2.jpg"), CameraTurnSetting{90, false});
        }
        m_viewer = std::make_unique<CViewerDlg>(
            ViewerOwner{m_cameras, m_current, m_layout, QString::fromStdString(context.folder.string())},
            nullptr, env);
        if (wall)
            m_viewer->ShowWall({WallGroup{QStringLiteral("Объект"), group}}, wall, 0);
        else if (gridCameras > 0)
            m_viewer->ShowGroup(QStringLiteral("Объект"), group);
        m_viewer->setWindowState(Qt::WindowNoState);
        // A wall of cameras is wider than high, as the monitors it is shown on.
        if (!geometry.isEmpty())
            m_viewer->setGeometry(geometry);
        else
            m_viewer->setGeometry(
                gridCameras > 0 ? QRect(context.treeWindow.topLeft(), QSize(800, 520)) : context.treeWindow);
        m_viewer->show();
    }
    ~Scene() { m_viewer->done(0); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    CViewerDlg& Viewer() { return *m_viewer; }

private:
    ExtensionSettings m_settings; // in memory
    TestCameraServer m_server;
    QTemporaryDir m_temp;
    CameraTable m_cameras;
    std::int32_t m_current = 2;
    std::array<std::int32_t, 3> m_layout{1, 2, 3};
    std::unique_ptr<CViewerDlg> m_viewer;
};

QImage RenderSingleView(const Context& context)
{
    Scene scene(context);
    CViewerDlg& viewer = scene.Viewer();
    viewer.RunCommand(kCmdZoomBar);
    viewer.RunCommand(kCmdCameraList);
    if (!WaitForPictures(viewer, {kTileSingle}))
        return {};
    return Snapshot(viewer);
}

QImage RenderLayout(const Context& context)
{
    Scene scene(context);
    CViewerDlg& viewer = scene.Viewer();
    viewer.RunCommand(kCmdLayout21);
    if (!WaitForPictures(viewer, {kTileTopLeft, kTileTopRight, kTileBottom}))
        return {};
    return SnapshotPaused(viewer);
}

// A 1280 x 720 camera in a 500 x 400 viewer: the tile is relatively higher than the picture.
QImage RenderWidePicture(const Context& context)
{
    Scene scene(context, 0, QSize(1280, 720), QRect(context.treeWindow.topLeft(), QSize(500, 400)));
    CViewerDlg& viewer = scene.Viewer();
    if (!WaitForPictures(viewer, {kTileSingle}))
        return {};
    return Snapshot(viewer);
}

QImage RenderGrid(const Context& context, int cameras)
{
    Scene scene(context, cameras);
    CViewerDlg& viewer = scene.Viewer();
    std::vector<int> tiles;
    for (const Tile& tile : CViewerDlgProbe::Tiles(viewer).Layout().tiles)
        tiles.push_back(tile.number);
    if (!CViewerDlgProbe::IsGridRunning(viewer) || !WaitForPictures(viewer, tiles))
        return {};
    return Snapshot(viewer);
}

// The window's title drawn over the grab, as a title bar would show it.
QImage WithTitle(const QWidget& window, const QImage& grab)
{
    constexpr int kBar = 28; // logical pixels
    const qreal ratio = grab.devicePixelRatio();
    const int bar = qRound(kBar * ratio);
    QImage image(grab.width(), grab.height() + bar, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(60, 60, 64));
    QPainter painter(&image);
    painter.drawImage(QPointF(0, kBar), grab);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, grab.width() / ratio, kBar), Qt::AlignCenter, window.windowTitle());
    return image;
}

QImage RenderWall(const Context& context)
{
    Scene scene(context, 8, kStandard, {}, WallShape::OnePlusFive);
    CViewerDlg& viewer = scene.Viewer();
    std::vector<int> tiles;
    for (const Tile& tile : CViewerDlgProbe::Tiles(viewer).Layout().tiles)
        tiles.push_back(tile.number);
    if (!CViewerDlgProbe::IsGridRunning(viewer) || !WaitForPictures(viewer, tiles))
        return {};
    return WithTitle(viewer, Snapshot(viewer));
}

const Registrar single("CViewerDlg", RenderSingleView);
const Registrar wide("CViewerDlg_16x9_in_5x4", RenderWidePicture);
const Registrar layout("CViewerDlg_2plus1", RenderLayout);
const Registrar grid2("CViewerDlg_grid2x2", [](const Context& context) { return RenderGrid(context, 4); });
const Registrar grid4("CViewerDlg_grid4x4", [](const Context& context) { return RenderGrid(context, 16); });
const Registrar wall("CViewerDlg_wall1plus5", RenderWall);

} // namespace
} // namespace tovi::gallery
