#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/system/WorkerThread.h"

namespace tovi {

/// One tile's drawing of pictures, no faster than the screen can show them. A picture that
/// comes within one refresh interval of the last one drawn is held back; a newer one coming
/// before that interval ends takes its place (the held one could never have been seen), and
/// the one held when it ends is drawn then, on a timer thread of its own (started on the first
/// hold, at the lowest priority), so a camera that slows down or stops never leaves an older
/// picture showing. A picture coming later than one interval after the last is drawn at once.
/// Every draw, on either thread, runs under one lock.
class DeferredDraw final {
public:
    using Clock = std::chrono::steady_clock;
    using Draw = std::function<void()>;

    DeferredDraw() = default;
    ~DeferredDraw(); // Finish(false)
    DeferredDraw(const DeferredDraw&) = delete;
    DeferredDraw& operator=(const DeferredDraw&) = delete;

    /// Draws now or holds draw, as above.
    void Submit(Draw draw, std::chrono::microseconds interval);
    /// Has draw run on the timer thread at once, from any thread, unless a draw is held (that one
    /// runs soon and sees what changed). False, and nothing done, once Finish was called.
    bool Post(Draw draw);
    /// A picture is held, not yet drawn.
    bool IsHolding() const;
    /// Forgets a held picture (what is drawn next must not be covered by it). Returns when no
    /// draw is running.
    void Cancel();
    /// Runs step under the drawing lock: no draw runs meanwhile, on either thread.
    void Locked(const std::function<void()>& step);
    /// Draws a held picture now when asked, and ends the timer thread.
    void Finish(bool drawHeld);

private:
    void TimerLoop();
    void Run(Draw& draw); // under m_drawMutex
    void Hold(Draw draw); // under m_mutex

    mutable std::mutex m_mutex; // the fields below
    std::condition_variable m_wake;
    Draw m_held;
    Clock::time_point m_due{};
    Clock::time_point m_lastDraw{};
    bool m_bDrawn = false;
    bool m_bEnd = false;
    std::mutex m_drawMutex; // one draw at a time, taken before m_mutex
    WorkerThread m_timer;
};

} // namespace tovi
