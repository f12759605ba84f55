#pragma once

#include <functional>

#include "capture/CaptureEnvironment.h"

namespace tovi {

class ExtensionSettings;

/// After raising stop flags the viewer gives its workers this long to finish their cycle.
inline constexpr int kStopWaitMs = 2000;

/// What the viewer takes from the world. Tests shorten the stop wait, hand the workers their
/// own temporary folder and clock, and make the thread of chosen tiles fail to start.
struct ViewerEnvironment {
    int stopWaitMs = kStopWaitMs;
    CaptureEnvironment capture{};
    /// Tests: true for a tile whose thread cannot be created.
    std::function<bool(int tile)> failThreadCreation;
    /// Tests: called once from inside every stop wait, while input is being dropped.
    std::function<void()> stopWaitStarted;
    /// Where the viewer's size, place, screen and full-screen state are kept (the tree window
    /// hands in the extension settings); none: nothing is remembered.
    ExtensionSettings* place = nullptr;
};

} // namespace tovi
