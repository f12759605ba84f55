#pragma once

// Shared by the viewer's tests: an owner with its camera table, a viewer shown offscreen at a
// chosen size, flat-coloured JPEG pictures, message boxes recorded instead of shown.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QToolBar>

#include <gtest/gtest.h>

#include "capture/CToviThread.h"
#include "capture/WorkerOwner.h"
#include "platform/image/DrawingSurface.h"
#include "platform/ui/MessageBox.h"
#include "store/CameraRecord.h"
#include "store/CameraTable.h"
#include "tests/support/CViewerDlgProbe.h"
#include "tests/support/TestCameraServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/store/TempDir.h"
#include "viewer/CViewerDlg.h"
#include "viewer/ViewerLayout.h"

namespace tovi::test {

inline std::string FlatJpeg(const QColor& colour, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

/// Runs the event loop until the condition holds or the time is up; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    return WaitFor(condition, std::chrono::milliseconds(timeoutMs));
}

/// Close enough for a flat JPEG colour.
inline bool SameColour(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

/// Records every message box instead of showing it; answers OK.
class MessageRecorder final {
public:
    MessageRecorder()
    {
        m_previous = SetMessageHandler([this](const ShownMessage& message) {
            m_shown.push_back(message);
            return IDOK;
        });
    }
    ~MessageRecorder() { SetMessageHandler(m_previous); }
    const std::vector<ShownMessage>& Shown() const { return m_shown; }

private:
    MessageHandler m_previous;
    std::vector<ShownMessage> m_shown;
};

/// The tree window's side of a viewer: the table and the indexes, a program folder and a
/// private temporary folder for the workers.
struct ViewerWorld {
    TempDir program;
    TempDir temp;
    CameraTable cameras;
    std::int32_t current = 0;
    std::array<std::int32_t, 3> layout{0, 0, 0};

    ViewerOwner Owner()
    {
        return ViewerOwner{cameras, current, layout, QString::fromStdString(program.Folder())};
    }

    ViewerEnvironment Env(int stopWaitMs = 30)
    {
        ViewerEnvironment env;
        env.stopWaitMs = stopWaitMs;
        const QString folder = QString::fromStdString(temp.Folder());
        env.capture.tempFolder = [folder] { return std::optional<QString>(folder); };
        return env;
    }

    void AddCamera(const std::u16string& name, const std::string& address, const std::u16string& path,
        const std::u16string& user = u"", const std::u16string& password = u"")
    {
        cameras.Append(CameraRecord::Camera(
            name, QString::fromStdString(address).toStdU16String(), path, user, password));
    }
    void AddGroup(const std::u16string& name) { cameras.Append(CameraRecord::Group(name)); }
};

/// A viewer shown offscreen at a fixed window size (not maximized, so that sizes are known).
inline std::unique_ptr<CViewerDlg> OpenViewer(
    ViewerWorld& world, ViewerEnvironment env, QSize size = {240, 300})
{
    auto viewer = std::make_unique<CViewerDlg>(world.Owner(), nullptr, std::move(env));
    viewer->setWindowState(Qt::WindowNoState);
    viewer->resize(size);
    viewer->show();
    return viewer;
}

inline QAction* ButtonOf(const CViewerDlg& viewer, int command)
{
    for (QToolBar* bar : {CViewerDlgProbe::CommandBar(viewer), CViewerDlgProbe::ZoomBar(viewer),
             CViewerDlgProbe::ScreenBar(viewer)}) {
        if (bar) {
            if (auto* action = bar->findChild<QAction*>(QString::number(command)))
                return action;
        }
    }
    return nullptr;
}

inline bool Pressed(const CViewerDlg& viewer, int command)
{
    QAction* action = ButtonOf(viewer, command);
    return action && action->isChecked();
}

inline bool Enabled(const CViewerDlg& viewer, int command)
{
    QAction* action = ButtonOf(viewer, command);
    return action && action->isEnabled();
}

/// The centre pixel of a tile on the viewer's surface.
inline QColor TileCentre(const CViewerDlg& viewer, int tile)
{
    const QImage picture = CViewerDlgProbe::Surface(viewer)->Copy();
    return picture.pixelColor(TileRect(tile, picture.size()).center());
}

} // namespace tovi::test
