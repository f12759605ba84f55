#include "capture/RequestPace.h"

#include <algorithm>
#include <thread>

namespace tovi {

RequestPace::Clock::duration RequestPace::Gap(std::chrono::microseconds refresh, int frameCap)
{
    Clock::duration gap = std::max<Clock::duration>(refresh, Clock::duration::zero());
    if (frameCap > 0)
        gap = std::max(gap, std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / frameCap);
    return gap;
}

RequestPace::Clock::time_point RequestPace::NextRequestAt(Clock::time_point cycleEnd,
    std::chrono::milliseconds pause, Clock::time_point requestStart, int frameCap,
    std::chrono::microseconds refresh)
{
    return std::max(cycleEnd + pause, requestStart + Gap(refresh, frameCap));
}

bool RequestPace::WaitUntil(
    Clock::time_point until, const std::atomic<bool>& stop, const std::function<void()>& tick)
{
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        if (stop)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStep, until - now));
        if (tick)
            tick();
    }
    // Catches a stop raised during the last sleep, or before a wait that was already due.
    return !stop;
}

StreamPace::Step StreamPace::OnPart(Clock::time_point now, Clock::duration gap)
{
    Step step;
    // The held part's gap ended before this one came: it was the newest of its gap.
    if (TakeHeldIfDue(now))
        step.takeHeld = true;
    if (!m_bHolding && (!m_lastTake || now - *m_lastTake >= gap)) {
        step.takeNew = true;
        m_lastTake = now;
        return step;
    }
    if (!m_bHolding) {
        m_bHolding = true;
        m_due = *m_lastTake + gap;
    }
    return step;
}

bool StreamPace::TakeHeldIfDue(Clock::time_point now)
{
    if (!m_bHolding || now < m_due)
        return false;
    m_bHolding = false;
    // Taken in its own gap's place, late or not: a late take does not push the next gap back.
    m_lastTake = m_due;
    return true;
}

bool StreamPace::TakeHeldAtEnd()
{
    const bool held = m_bHolding;
    m_bHolding = false;
    return held;
}

} // namespace tovi
