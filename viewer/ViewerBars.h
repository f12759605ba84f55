#pragma once

#include <functional>

#include <QRect>

#include "viewer/ViewerCommands.h"
#include "viewer/ViewerLayout.h"

class QAction;
class QToolBar;
class QWidget;

namespace tovi {

/// The viewer's three bars, built from the command table: the bottom bar, the full-screen
/// button's own bar at its right end, and the zoom bar over the bottom of the tiles; and what
/// their buttons show. GUI thread only.
class ViewerBars final {
public:
    explicit ViewerBars(QWidget& window);

    /// On the first show. group: the viewer was opened on a group (the grid button); run is given
    /// the number of a tapped button.
    void Build(bool group, const std::function<void(int)>& run);
    /// The bottom bar's height; 0 before Build.
    int Height() const;
    /// The height of one row over the tiles: the zoom bar's, and the camera list's.
    int RowHeight() const { return m_zoomBarSize.height(); }
    /// The bottom bars below the drawing area, the zoom bar one row above its bottom row.
    void Place(const QRect& area, QSize window);

    QToolBar* Bar(CommandBar which) const;
    QAction* Button(int command) const;
    void SetPressed(int command, bool pressed);
    void SetEnabled(int command, bool enabled);
    /// The buttons as a start of this layout leaves them.
    void ShowStart(LayoutKind kind);

private:
    QToolBar* BuildBar(CommandBar which, int name, bool group, const std::function<void(int)>& run);

    QWidget& m_window;
    QToolBar* m_pCommandBar = nullptr;
    QToolBar* m_pZoomBar = nullptr;
    QToolBar* m_pScreenBar = nullptr;
    QSize m_zoomBarSize;
};

} // namespace tovi
