#pragma once

#include "res/Numbers.h"

namespace tovi {

/// Zoom and pan of the single view, in pixels of the downloaded picture.
struct ZoomPan {
    int zoom = 0;
    int panX = 0;
    int panY = 0;
};

/// Applies one zoom-bar command. Steps are 10 pixels; a pan never leaves -zoom..+zoom by its
/// own step, and zoom never goes below 0. Returns false (and changes nothing) when the command
/// does not apply.
bool StepZoomPan(int command, ZoomPan& value);

} // namespace tovi
