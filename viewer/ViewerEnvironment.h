#pragma once

#include "capture/CaptureEnvironment.h"

namespace tovi {

/// After raising stop flags the viewer gives its workers this long to finish their cycle.
inline constexpr int kStopWaitMs = 2000;

/// What the viewer takes from the world; tests shorten the stop wait and script the workers.
struct ViewerEnvironment {
    int stopWaitMs = kStopWaitMs;
    CaptureEnvironment capture{};
};

} // namespace tovi
