#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace tovi {

/// When the next request may start, and a wait for it that a stop ends at once.
struct RequestPace {
    using Clock = std::chrono::steady_clock;

    /// The least time from one request's start to the next, or between two stream parts taken:
    /// one refresh of the tile's screen, or 1/frameCap s where the cap is lower (frameCap 0: no
    /// cap; refresh 0: none known).
    static Clock::duration Gap(std::chrono::microseconds refresh, int frameCap);

    /// The later of: the pause after the cycle's end, and the gap after its request began. A camera
    /// slower than the gap is asked again as soon as it has answered.
    static Clock::time_point NextRequestAt(Clock::time_point cycleEnd, std::chrono::milliseconds pause,
        Clock::time_point requestStart, int frameCap, std::chrono::microseconds refresh = {});

    /// Sleeps until `until` in steps of kStep, calling tick after each; false when stop ended it.
    static bool WaitUntil(
        Clock::time_point until, const std::atomic<bool>& stop, const std::function<void()>& tick = {});

    /// How finely a wait looks at the stop flag: a stop ends it well inside the viewer's stop wait.
    static constexpr std::chrono::milliseconds kStep{10};
};

/// Which parts of a stream are taken (judged, drawn, saved): a part that completes a gap or more
/// after the last one taken is taken at once; one that completes sooner is held, a newer one
/// completing before that gap ends takes its place, and the one held when it ends is taken then.
/// So at most one part per gap, and a stream slower than the gap has every part taken however its
/// parts bunch up on the way. Times are handed in; nothing here reads a clock.
class StreamPace final {
public:
    using Clock = RequestPace::Clock;

    struct Step {
        bool takeHeld = false; ///< first take the part held until now: its gap ended before this one
        bool takeNew = false;  ///< take this part now; otherwise it is held, in place of any held one
    };

    /// A part completed at now.
    Step OnPart(Clock::time_point now, Clock::duration gap);
    /// True once when the held part's gap has ended by now: take it, it is no longer held.
    bool TakeHeldIfDue(Clock::time_point now);
    /// The stream ended: true when a part was held (take it: the stream's last picture).
    bool TakeHeldAtEnd();
    bool IsHolding() const { return m_bHolding; }

private:
    std::optional<Clock::time_point> m_lastTake;
    Clock::time_point m_due{};
    bool m_bHolding = false;
};

} // namespace tovi
