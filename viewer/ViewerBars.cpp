#include "viewer/ViewerBars.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

#include "res/Numbers.h"

namespace tovi {

ViewerBars::ViewerBars(QWidget& window)
    : m_window(window)
{
}

QToolBar* ViewerBars::BuildBar(CommandBar which, int name, bool group, const std::function<void(int)>& run)
{
    auto* bar = new QToolBar(&m_window);
    bar->setObjectName(QString::number(name));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    AddCommandButtons(bar, which, group, run);
    bar->show();
    return bar;
}

void ViewerBars::Build(bool group, const std::function<void(int)>& run)
{
    m_pCommandBar = BuildBar(CommandBar::Bottom, kToolbarViewer, group, run);
    m_pScreenBar = BuildBar(CommandBar::Screen, kCmdFullScreen, group, run);
    SetPressed(kCmdFullScreen, m_window.isFullScreen());
    m_pZoomBar = BuildBar(CommandBar::Zoom, kCtlZoomBar, group, run);
    // The bar lies over the live picture: a background of its own keeps its arrows readable.
    m_pZoomBar->setAutoFillBackground(true);
    m_pZoomBar->setBackgroundRole(QPalette::Window);
    m_pZoomBar->hide();
    m_pZoomBar->adjustSize();
    m_zoomBarSize = m_pZoomBar->sizeHint();
}

int ViewerBars::Height() const
{
    return m_pCommandBar ? m_pCommandBar->sizeHint().height() : 0;
}

void ViewerBars::Place(const QRect& area, QSize window)
{
    if (!m_pCommandBar)
        return;
    const QSize screenBar = m_pScreenBar->sizeHint();
    const int below = window.height() - area.height();
    m_pCommandBar->setGeometry(0, area.bottom() + 1, window.width() - screenBar.width(), below);
    m_pScreenBar->setGeometry(
        window.width() - screenBar.width(), area.bottom() + 1, screenBar.width(), below);
    // One row above the camera list's, reaching one pixel past either side.
    const int h = RowHeight();
    m_pZoomBar->setGeometry(-1, area.height() - 2 * h, area.width() + 2, h);
}

QToolBar* ViewerBars::Bar(CommandBar which) const
{
    switch (which) {
    case CommandBar::Bottom:
        return m_pCommandBar;
    case CommandBar::Zoom:
        return m_pZoomBar;
    case CommandBar::Screen:
        return m_pScreenBar;
    default:
        return nullptr;
    }
}

QAction* ViewerBars::Button(int command) const
{
    for (QToolBar* bar : {m_pCommandBar, m_pZoomBar, m_pScreenBar}) {
        if (!bar)
            continue;
        if (auto* action = bar->findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly))
            return action;
    }
    return nullptr;
}

void ViewerBars::SetPressed(int command, bool pressed)
{
    if (QAction* action = Button(command))
        action->setChecked(pressed);
}

void ViewerBars::SetEnabled(int command, bool enabled)
{
    if (QAction* action = Button(command))
        action->setEnabled(enabled);
}

void ViewerBars::ShowStart(LayoutKind kind)
{
    // Every start leaves continue pressed and pause released; the bar buttons that only apply
    // to the single view follow the layout (their pressed state is left as it is).
    // In a grid they act on the tile under the mouse.
    const bool single = kind == LayoutKind::Single;
    const bool grid = kind == LayoutKind::Grid;
    SetPressed(kCmdContinue, true);
    SetPressed(kCmdPause, false);
    SetPressed(kCmdSingleView, single);
    SetPressed(kCmdLayout21, kind == LayoutKind::TwoPlusOne);
    SetPressed(kCmdGrid, grid);
    SetEnabled(kCmdZoomBar, single || grid);
    SetEnabled(kCmdSaveEvery, single || grid);
    SetEnabled(kCmdCameraList, single);
}

} // namespace tovi
