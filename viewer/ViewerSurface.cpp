#include "viewer/ViewerSurface.h"

#include <algorithm>

#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/image/DrawingSurface.h"

namespace tovi {

ViewerSurface::ViewerSurface(QWidget& window, std::function<std::vector<QRect>()> tiles)
    : m_window(window)
    , m_repaint(window, std::move(tiles))
{
}

void ViewerSurface::Renew(QSize size)
{
    if (m_pSurface)
        m_pSurface->Detach();
    // At the screen's device pixels, so that pictures and texts are as sharp as the screen.
    m_pSurface = std::make_shared<DrawingSurface>(size, m_window.devicePixelRatioF());
    m_repaint.SetSurface(m_pSurface);
    m_pSurface->SetRefreshInterval(ScreenRefreshInterval());
    RepaintOnChange(m_pSurface);
    m_window.update();
}

void ViewerSurface::RepaintOnChange(const std::shared_ptr<DrawingSurface>& shown)
{
    // Workers call this from their own threads when they change pixels while nothing changed
    // is waiting; the UI thread then takes everything changed until then and repaints only that,
    // so a burst of status marks costs one small repaint.
    std::weak_ptr<DrawingSurface> weak = shown;
    shown->SetChangedCallback([this, weak] {
        QMetaObject::invokeMethod(
            &m_window,
            [this, weak] {
                const std::shared_ptr<DrawingSurface> surface = weak.lock();
                if (surface && surface == m_pSurface)
                    m_repaint.Changed();
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<DrawingSurface> ViewerSurface::MakeBehind(QSize size, std::function<void()> changed)
{
    auto made = std::make_shared<DrawingSurface>(size, m_window.devicePixelRatioF());
    made->SetRefreshInterval(ScreenRefreshInterval());
    std::weak_ptr<DrawingSurface> weak = made;
    made->SetChangedCallback([this, weak, changed = std::move(changed)] {
        QMetaObject::invokeMethod(
            &m_window,
            [weak, changed] {
                // Taken, so that its next change calls again.
                if (const std::shared_ptr<DrawingSurface> surface = weak.lock()) {
                    surface->TakeChanged();
                    changed();
                }
            },
            Qt::QueuedConnection);
    });
    return made;
}

void ViewerSurface::Adopt(std::shared_ptr<DrawingSurface> surface)
{
    if (m_pSurface)
        m_pSurface->Detach();
    m_pSurface = std::move(surface);
    m_repaint.SetSurface(m_pSurface);
    RepaintOnChange(m_pSurface);
    m_window.update();
}

bool ViewerSurface::Fit(QSize size)
{
    if (!m_pSurface || (m_pSurface->Size() == size && !IsStale()))
        return false;
    m_pSurface->Resize(size, m_window.devicePixelRatioF());
    m_repaint.SetSurface(m_pSurface);
    m_window.update();
    return true;
}

void ViewerSurface::FollowScreen()
{
    if (m_pSurface)
        m_pSurface->SetRefreshInterval(ScreenRefreshInterval());
}

bool ViewerSurface::IsStale() const
{
    return m_pSurface && !qFuzzyCompare(m_pSurface->DevicePixelRatio(), m_window.devicePixelRatioF());
}

void ViewerSurface::Paint(QPainter& painter, const QRegion& exposed, const QRect& area) const
{
    // Only what changed or was exposed: the surface where it lies in the drawing area, black
    // elsewhere (the gaps of the bar, a surface not yet fitted to a new size).
    QRegion shown;
    if (m_pSurface)
        shown = exposed & area & QRect(QPoint(0, 0), m_pSurface->Size());
    for (const QRect& rect : exposed - shown)
        painter.fillRect(rect, Qt::black);
    if (m_pSurface)
        m_pSurface->PaintTo(painter, shown);
}

void ViewerSurface::Detach()
{
    if (m_pSurface)
        m_pSurface->Detach();
}

std::chrono::microseconds ViewerSurface::ScreenRefreshInterval() const
{
    QScreen* screen = m_window.screen();
    const qreal hz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    return std::chrono::microseconds(std::clamp<qint64>(qRound64(1e6 / hz), 4000, 33000));
}

} // namespace tovi
