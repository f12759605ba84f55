// Gallery pages of the viewer: the single view with the zoom bar and the camera list shown, the
// 2+1 layout, and a 16:9 camera in a 5:4 viewer, shown whole with its magenta edge on every side
// (CViewerDlg_16x9_in_5x4.png); each shows pictures from demo cameras on a loopback server.
#include <array>
#include <memory>
#include <string>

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
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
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
bool WaitForPictures(const CViewerDlg& viewer, std::initializer_list<int> tiles)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) { // workers run at idle priority: slow on a busy machine
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage surface = viewer.Surface()->Copy();
        bool all = true;
        for (int tile : tiles) {
            const QRect rect = TileRect(tile, surface.size());
            all = all
                && surface.pixelColor(rect.center() + QPoint(0, rect.height() / 4)) != QColor(Qt::black);
        }
        if (all)
            return true;
    }
    return false;
}

/// Three demo cameras behind a group, the viewer over the tree window's place.
class Scene {
public:
    explicit Scene(const Context& context, QSize picture = kStandard, QRect geometry = {})
    {
        m_cameras.Append(CameraRecord::Group(u"Объект"));
        int number = 0;
        for (const DemoCamera& camera : kDemo) {
            const std::string path = "/cam" + std::to_string(++number) + ".jpg";
            m_server.Serve(path, ScriptedAnswer::Ok(DemoPicture(camera, picture)));
            m_cameras.Append(
                CameraRecord::Camera(camera.name, QString::fromStdString(m_server.Address()).toStdU16String(),
                    QString::fromStdString(path.substr(1)).toStdU16String(), u"", u""));
        }
        ViewerEnvironment env;
        env.stopWaitMs = 100;
        const QString temp = m_temp.path() + QLatin1Char('/');
        env.capture.tempFolder = [temp] { return std::optional<QString>(temp); };
        m_viewer = std::make_unique<CViewerDlg>(
            ViewerOwner{m_cameras, m_current, m_layout, QString::fromStdString(context.folder.string())},
            nullptr, env);
        m_viewer->setWindowState(Qt::WindowNoState);
        m_viewer->setGeometry(geometry.isEmpty() ? context.treeWindow : geometry);
        m_viewer->show();
    }
    ~Scene() { m_viewer->done(0); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    CViewerDlg& Viewer() { return *m_viewer; }

private:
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
    return Snapshot(viewer);
}

// A 1280 x 720 camera in a 500 x 400 viewer: the tile is relatively higher than the picture.
QImage RenderWidePicture(const Context& context)
{
    Scene scene(context, QSize(1280, 720), QRect(context.treeWindow.topLeft(), QSize(500, 400)));
    CViewerDlg& viewer = scene.Viewer();
    if (!WaitForPictures(viewer, {kTileSingle}))
        return {};
    return Snapshot(viewer);
}

const Registrar single("CViewerDlg", RenderSingleView);
const Registrar wide("CViewerDlg_16x9_in_5x4", RenderWidePicture);
const Registrar layout("CViewerDlg_2plus1", RenderLayout);

} // namespace
} // namespace tovi::gallery
