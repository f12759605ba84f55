/*
 * Computes when the next request is due and sleeps until then in short steps, so that a stop flag
 * raised meanwhile is noticed quickly.
 */
#include "capture/RequestPace.h"

#include <algorithm>
#include <thread>

namespace tovi {

RequestPace::Clock::time_point RequestPace::NextRequestAt(
    Clock::time_point cycleEnd, std::chrono::milliseconds pause, Clock::time_point requestStart, int frameCap)
{
    Clock::time_point until = cycleEnd + pause;
    // With frameCap 4 and a request begun at 0 ms, a cycle that ends at 100 ms without a pause
    // still waits until 250 ms.
    if (frameCap > 0)
        until = std::max(until,
            requestStart + std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / frameCap);
    return until;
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

} // namespace tovi
