/*
 * Turns drags and wheel turns into whole zoom-bar steps and carries what is left over to the next
 * event.
 */
#include "viewer/ViewerGestures.h"

#include "res/Numbers.h"

namespace tovi {

ViewerGestures::ViewerGestures(std::function<void(int command)> step)
    : m_step(std::move(step))
{
}

void ViewerGestures::Press(QPoint at, bool drag)
{
    m_bDragging = drag;
    m_dragFrom = at;
}

void ViewerGestures::DragTo(QPoint at)
{
    if (!m_bDragging)
        return;
    // Dragging right brings in what lies to the picture's left.
    const QPoint moved = at - m_dragFrom;
    for (int n = moved.x() / kDragStep; n != 0; n += n > 0 ? -1 : 1)
        m_step(n > 0 ? kCmdPanLeft : kCmdPanRight);
    for (int n = moved.y() / kDragStep; n != 0; n += n > 0 ? -1 : 1)
        m_step(n > 0 ? kCmdPanUp : kCmdPanDown);
    // Only whole steps move the origin: a drag of 27 pixels gives two steps, moves it by 20 and
    // leaves 7 for the next move. Division rounds toward zero, so -27 works the same way.
    m_dragFrom += QPoint(moved.x() / kDragStep * kDragStep, moved.y() / kDragStep * kDragStep);
}

void ViewerGestures::Wheel(int angleDelta)
{
    m_nWheel += angleDelta;
    for (; m_nWheel >= kWheelStep; m_nWheel -= kWheelStep)
        m_step(kCmdZoomIn);
    for (; m_nWheel <= -kWheelStep; m_nWheel += kWheelStep)
        m_step(kCmdZoomOut);
}

} // namespace tovi
