#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QRect>
#include <QRegion>

#include "viewer/RepaintPacer.h"

class QPainter;
class QWidget;

namespace tovi {

class DrawingSurface;

/// The drawing surface the started tiles share, at the window's drawing area and the screen's
/// device pixels, and the window's repaints from it, held to the screen's refresh. GUI thread
/// only; the workers draw into Get() from their own threads.
class ViewerSurface final {
public:
    /// tiles: the rectangles repaints go by.
    ViewerSurface(QWidget& window, std::function<std::vector<QRect>()> tiles);

    const std::shared_ptr<DrawingSurface>& Get() const { return m_pSurface; }
    /// A new black surface of this size at the window's pixel ratio; the old one lets nothing
    /// draw into the window any more.
    void Renew(QSize size);
    /// A black surface of this size that is not shown; each of its changes calls changed on the
    /// GUI thread, its change region taken (it is painted whole once shown).
    std::shared_ptr<DrawingSurface> MakeBehind(QSize size, std::function<void()> changed);
    /// A surface made behind is shown from now on; the old one lets nothing draw any more.
    void Adopt(std::shared_ptr<DrawingSurface> surface);
    /// The same surface at this size and the window's ratio, its drawers going on; false when it
    /// fits already (or there is none).
    bool Fit(QSize size);
    /// The window's screen may have changed: repaints follow its refresh.
    void FollowScreen();
    /// True when the surface no longer has the window's pixel ratio.
    bool IsStale() const;
    /// The exposed part of area from the surface, black where the surface does not reach.
    void Paint(QPainter& painter, const QRegion& exposed, const QRect& area) const;
    /// Nothing draws into the window any more (the window is going).
    void Detach();

private:
    std::chrono::microseconds ScreenRefreshInterval() const;
    /// Its changes repaint the window while it is the one shown.
    void RepaintOnChange(const std::shared_ptr<DrawingSurface>& surface);

    QWidget& m_window;
    RepaintPacer m_repaint;
    std::shared_ptr<DrawingSurface> m_pSurface;
};

} // namespace tovi
