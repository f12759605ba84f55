/*
 * Steps zoom or pan by 10, testing a limit before writing, so a refused command changes nothing.
 */
#include "viewer/ZoomPan.h"

namespace tovi {

namespace {
constexpr int kStep = 10;
}

bool StepZoomPan(int command, ZoomPan& v)
{
    switch (command) {
    case kCmdZoomIn:
        v.zoom += kStep;
        return true;
    case kCmdZoomOut:
        if (v.zoom <= 0)
            return false;
        v.zoom -= kStep;
        return true;
    case kCmdPanLeft:
        // With zoom 20, panX 10 leaves 0 and moves to 20; the next step gives -10 and is refused.
        if (v.zoom - v.panX - kStep < 0)
            return false;
        v.panX += kStep;
        return true;
    case kCmdPanRight:
        if (v.panX - kStep < -v.zoom)
            return false;
        v.panX -= kStep;
        return true;
    case kCmdPanUp:
        if (v.zoom - v.panY - kStep < 0)
            return false;
        v.panY += kStep;
        return true;
    case kCmdPanDown:
        // At zoom 20, panY -20 is refused, as -30 lies below -20.
        if (v.panY - kStep < -v.zoom)
            return false;
        v.panY -= kStep;
        return true;
    default:
        return false;
    }
}

} // namespace tovi
