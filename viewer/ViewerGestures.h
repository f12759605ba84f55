#pragma once

#include <functional>

#include <QPoint>

namespace tovi {

/// The viewer's mouse gestures as zoom-bar steps: a wheel notch zooms in or out one step, a drag
/// pans one step per kDragStep pixels, the picture following the hand. GUI thread only.
class ViewerGestures final {
public:
    /// step: runs one zoom-bar command (kCmdZoomIn ... kCmdPanDown); a step that does not apply
    /// is dropped there.
    explicit ViewerGestures(std::function<void(int command)> step);

    /// A button pressed at a point; drag: it may start a drag (the left button, in the drawing
    /// area).
    void Press(QPoint at, bool drag);
    void Release() { m_bDragging = false; }
    bool IsDragging() const { return m_bDragging; }
    /// The mouse moved to a point during a drag.
    void DragTo(QPoint at);
    /// A wheel turn, in eighths of a degree.
    void Wheel(int angleDelta);

    static constexpr int kWheelStep = 120; // one notch
    static constexpr int kDragStep = 10;   // window pixels of drag per pan step

private:
    std::function<void(int)> m_step;
    QPoint m_dragFrom; // where the last pan step of a drag was taken
    bool m_bDragging = false;
    int m_nWheel = 0; // wheel turn not yet taken as a zoom step
};

} // namespace tovi
