#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace tovi {

/// When the next request may start, and a wait for it that a stop ends at once.
struct RequestPace {
    using Clock = std::chrono::steady_clock;

    /// The later of: the pause after the cycle's end, and 1/frameCap s after its request began
    /// (frameCap 0: no cap).
    static Clock::time_point NextRequestAt(Clock::time_point cycleEnd, std::chrono::milliseconds pause,
        Clock::time_point requestStart, int frameCap);

    /// Sleeps until `until` in steps of kStep, calling tick after each; false when stop ended it.
    static bool WaitUntil(
        Clock::time_point until, const std::atomic<bool>& stop, const std::function<void()>& tick = {});

    /// How finely a wait looks at the stop flag: a stop ends it well inside the viewer's stop wait.
    static constexpr std::chrono::milliseconds kStep{10};
};

} // namespace tovi
