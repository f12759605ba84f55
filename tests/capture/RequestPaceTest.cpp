#include "capture/RequestPace.h"

#include <algorithm>
#include <thread>
#include <vector>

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

constexpr auto k60Hz = std::chrono::microseconds(16667);
constexpr auto k50Hz = std::chrono::microseconds(20000);

TEST(RequestPace, TheGapIsARefreshOrTheCapWhicheverIsLonger)
{
    struct Case {
        std::chrono::microseconds refresh;
        int frameCap;
        Clock::duration gap;
    };
    const Case cases[] = {
        {k60Hz, 0, k60Hz},
        {k50Hz, 0, 20ms},
        {k60Hz, 5, 200ms},
        {k60Hz, 100, k60Hz}, // a cap above the screen's rate changes nothing
        {std::chrono::microseconds(0), 4, 250ms},
        {std::chrono::microseconds(0), 0, Clock::duration::zero()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestPace::Gap(c.refresh, c.frameCap), c.gap)
            << c.refresh.count() << " us, cap " << c.frameCap;
}

// A camera faster than the screen is asked once per refresh; a slower one, back to back.
TEST(RequestPace, OnlyACameraFasterThanTheScreenWaits)
{
    const Clock::time_point start = Clock::time_point() + 100s;
    EXPECT_EQ(RequestPace::NextRequestAt(start + 2ms, 0ms, start, 0, k50Hz), start + 20ms) << "fast camera";
    EXPECT_EQ(RequestPace::NextRequestAt(start + 35ms, 0ms, start, 0, k50Hz), start + 35ms) << "slow camera";
    EXPECT_EQ(RequestPace::NextRequestAt(start + 2ms, 0ms, start, 5, k50Hz), start + 200ms)
        << "the cap lowers it";
    EXPECT_EQ(RequestPace::NextRequestAt(start + 2ms, 1000ms, start, 0, k50Hz), start + 1002ms) << "a pause";
}

// Plays a stream to StreamPace: parts completing at the times given, more bytes arriving at the
// polls (each part's completion is one too), the stream's end after the last. Returns the parts
// taken, in the order taken, and when.
struct Played {
    std::vector<int> parts;
    std::vector<Clock::time_point> at;
};

Played Play(
    const std::vector<Clock::duration>& parts, std::vector<Clock::duration> polls, Clock::duration gap)
{
    const Clock::time_point zero = Clock::time_point() + 100s;
    std::sort(polls.begin(), polls.end());
    StreamPace pace;
    Played played;
    int held = -1;
    const auto take = [&](int part, Clock::duration when) {
        played.parts.push_back(part);
        played.at.push_back(zero + when);
    };
    std::size_t poll = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (; poll < polls.size() && polls[poll] < parts[i]; ++poll) {
            if (pace.TakeHeldIfDue(zero + polls[poll]))
                take(held, polls[poll]);
        }
        const StreamPace::Step step = pace.OnPart(zero + parts[i], gap);
        if (step.takeHeld)
            take(held, parts[i]);
        if (step.takeNew)
            take(static_cast<int>(i), parts[i]);
        else
            held = static_cast<int>(i);
    }
    for (; poll < polls.size(); ++poll) {
        if (pace.TakeHeldIfDue(zero + polls[poll]))
            take(held, polls[poll]);
    }
    if (pace.TakeHeldAtEnd())
        take(held, parts.empty() ? Clock::duration() : parts.back());
    return played;
}

std::vector<int> Count(int n)
{
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        all[static_cast<std::size_t>(i)] = i;
    return all;
}

// Bytes arriving every millisecond from `from` to `to`.
void Arriving(std::vector<Clock::duration>& polls, Clock::duration from, Clock::duration to)
{
    for (Clock::duration t = from; t < to; t += 1ms)
        polls.push_back(t);
}

TEST(StreamPace, AStreamSlowerThanTheScreenHasEveryPartTaken)
{
    // 25 parts a second, the next part's bytes right behind each (what passed parts over before).
    std::vector<Clock::duration> even;
    std::vector<Clock::duration> polls;
    for (int i = 0; i < 25; ++i) {
        even.push_back(i * 40ms + 5ms);
        Arriving(polls, i * 40ms, i * 40ms + 40ms);
    }
    EXPECT_EQ(Play(even, polls, k60Hz).parts, Count(25));

    // The same stream bunched up on the way: pairs a millisecond apart, and nothing between pairs.
    std::vector<Clock::duration> pairs;
    polls.clear();
    for (int i = 0; i < 13; ++i) {
        pairs.push_back(i * 80ms);
        pairs.push_back(i * 80ms + 1ms);
        Arriving(polls, i * 80ms - 5ms, i * 80ms);
    }
    EXPECT_EQ(Play(pairs, polls, k60Hz).parts, Count(26));
}

TEST(StreamPace, AFasterStreamHasOnePartTakenPerGapTheNewest)
{
    // 100 parts a second for a second, bytes arriving all the time, on a 60 Hz screen.
    std::vector<Clock::duration> parts;
    std::vector<Clock::duration> polls;
    for (int i = 0; i < 100; ++i)
        parts.push_back(i * 10ms);
    Arriving(polls, 0ms, 1000ms);
    const Played played = Play(parts, polls, k60Hz);
    EXPECT_GE(played.parts.size(), 59u);
    EXPECT_LE(played.parts.size(), 61u);
    EXPECT_EQ(played.parts.front(), 0);
    EXPECT_EQ(played.parts.back(), 99);
    for (std::size_t i = 1; i < played.parts.size(); ++i) {
        EXPECT_GT(played.parts[i], played.parts[i - 1]) << "in order, none twice";
        // The part taken is the newest completed by then.
        const int newest = static_cast<int>((played.at[i] - played.at.front()) / 10ms);
        EXPECT_EQ(played.parts[i], std::min(newest, 99)) << i;
    }
    // With a cap of 5 a second the gap is 200 ms.
    EXPECT_LE(Play(parts, polls, RequestPace::Gap(k60Hz, 5)).parts.size(), 6u);
}

TEST(StreamPace, ABurstGivesItsFirstAndItsLastPart)
{
    const std::vector<Clock::duration> burst(50, 3ms);
    EXPECT_EQ(Play(burst, {}, k60Hz).parts, (std::vector<int>{0, 49})) << "the last one at the end";
}

TEST(StreamPace, AHeldPartIsTakenWhenItsGapEnds)
{
    // A part 5 ms after the first is held until 16.7 ms, then taken at the first bytes after that.
    const Played played = Play({0ms, 5ms}, {10ms, 17ms, 30ms}, k60Hz);
    EXPECT_EQ(played.parts, (std::vector<int>{0, 1}));
    EXPECT_EQ(played.at[1] - played.at[0], 17ms);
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
