#include "viewer/ViewerPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/system/ExtensionSettings.h"

namespace tovi {

namespace {

const QString kGeometry = QStringLiteral("Viewer/Geometry");
const QString kScreen = QStringLiteral("Viewer/Screen");
const QString kMaximized = QStringLiteral("Viewer/Maximized");
const QString kFullScreen = QStringLiteral("Viewer/FullScreen");

} // namespace

ViewerPlace::ViewerPlace(QWidget& window, ExtensionSettings* settings)
    : m_window(window)
    , m_pSettings(settings)
{
}

void ViewerPlace::Open(QWidget* parent)
{
    // Start at the full available size: without a window manager the maximized state alone does
    // nothing, and with one the first layout then needs no restart when the window is maximized.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        m_window.setGeometry(screen->availableGeometry());
    m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    Restore();
}

void ViewerPlace::Restore()
{
    if (!m_pSettings)
        return;
    const QRect saved = m_pSettings->Value(kGeometry).toRect();
    const QString screenName = m_pSettings->Value(kScreen).toString();
    QScreen* screen = nullptr;
    for (QScreen* candidate : QGuiApplication::screens()) {
        if (candidate->name() == screenName)
            screen = candidate;
    }
    // A screen that is gone, or a place no longer on it, leaves the usual opening.
    if (!screen || !saved.isValid() || !screen->availableGeometry().intersects(saved))
        return;
    m_window.setGeometry(saved);
    m_bWasMaximized = m_pSettings->BoolValue(kMaximized, true);
    Qt::WindowStates state = m_bWasMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
    if (m_pSettings->BoolValue(kFullScreen, false))
        state |= Qt::WindowFullScreen;
    m_window.setWindowState(state);
}

void ViewerPlace::Save() const
{
    if (!m_pSettings)
        return;
    const bool full = m_window.isFullScreen();
    const QRect normal = m_window.normalGeometry();
    m_pSettings->SetValue(kGeometry, normal.isValid() ? normal : m_window.geometry());
    m_pSettings->SetValue(kScreen, m_window.screen() ? m_window.screen()->name() : QString());
    m_pSettings->SetValue(kMaximized, full ? m_bWasMaximized : m_window.isMaximized());
    m_pSettings->SetValue(kFullScreen, full);
}

void ViewerPlace::StartOn(QScreen* screen, bool fullScreen)
{
    if (screen) {
        // A screen of another X screen (":0.1") shares the geometry of the first: only the
        // screen itself says where the window is made.
        m_window.setScreen(screen);
        m_window.setGeometry(screen->availableGeometry());
        m_window.setWindowState(Qt::WindowMaximized);
        m_bWasMaximized = true;
    }
    if (fullScreen)
        m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
}

void ViewerPlace::ToggleFullScreen()
{
    if (m_window.isFullScreen()) {
        m_window.setWindowState((m_window.windowState() & ~Qt::WindowFullScreen)
            | (m_bWasMaximized ? Qt::WindowMaximized : Qt::WindowNoState));
    } else {
        m_bWasMaximized = m_window.isMaximized();
        m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
    }
}

} // namespace tovi
