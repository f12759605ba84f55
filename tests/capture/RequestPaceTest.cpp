/*
 * Checks when the next request may start, and that a wait for that moment ends either when its
 * time comes or when another thread sets the stop flag. The pace arithmetic uses fixed time
 * points; only the wait test runs on the real clock.
 */
#include "capture/RequestPace.h"

#include <thread>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Clock = RequestPace::Clock;

TEST(RequestPace, TheLaterOfThePauseAndTheCapDecides)
{
    const Clock::time_point start = Clock::time_point() + 100s;
    const Clock::time_point end = start + 50ms;
    EXPECT_EQ(RequestPace::NextRequestAt(end, 0ms, start, 0), end) << "no pause, no cap: at once";
    // A cap of 4 a second leaves 250 ms between starts, counted from start, not end.
    EXPECT_EQ(RequestPace::NextRequestAt(end, 0ms, start, 4), start + 250ms);
    EXPECT_EQ(RequestPace::NextRequestAt(end, 0ms, start, 100), end) << "a slow cycle already kept the cap";
    EXPECT_EQ(RequestPace::NextRequestAt(end, 1000ms, start, 4), end + 1000ms);
}

TEST(RequestPace, AStopEndsAWaitAtOnceFromAnotherThread)
{
    std::atomic<bool> stop{false};
    int ticks = 0;
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop = true;
    });
    // An hour's wait that only the stop can end: the test would hang, not pass, without it.
    EXPECT_FALSE(RequestPace::WaitUntil(Clock::now() + 3600s, stop, [&] { ++ticks; }));
    stopper.join();
    EXPECT_GT(ticks, 0);
    // The flag stays false, so true means the time was reached.
    EXPECT_TRUE(RequestPace::WaitUntil(Clock::now() + 20ms, std::atomic<bool>{false}));
}

} // namespace
} // namespace tovi
