#include "capture/BackOff.h"

#include <vector>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST(BackOff, DoublesFromOneSecondToEightThenWaitsAtMostTen)
{
    BackOff backOff([] { return 0.5; }); // the middle of the spread: no change below the cap
    std::vector<milliseconds> waits;
    for (int i = 0; i < 7; ++i)
        waits.push_back(backOff.Next());
    // At the cap the spread is 8..10 s, so its middle is 9 s.
    EXPECT_EQ(waits, (std::vector<milliseconds>{1000ms, 2000ms, 4000ms, 8000ms, 9000ms, 9000ms, 9000ms}));
    EXPECT_EQ(backOff.Failures(), 7);
}

TEST(BackOff, SpreadStaysWithinTwentyPercent)
{
    struct Case {
        double random;
        milliseconds first;
        milliseconds fourth;
        milliseconds sixth;
    };
    // The fourth (8 s) spreads both ways; the sixth is at the cap and never over 10 s.
    for (const Case& c : {Case{0.0, 800ms, 6400ms, 8000ms}, Case{0.999999, 1200ms, 9600ms, 10000ms},
             Case{0.25, 900ms, 7200ms, 8500ms}}) {
        BackOff backOff([&] { return c.random; });
        EXPECT_EQ(backOff.Next(), c.first) << c.random;
        backOff.Next();
        backOff.Next();
        EXPECT_EQ(backOff.Next(), c.fourth) << c.random;
        backOff.Next();
        EXPECT_EQ(backOff.Next(), c.sixth) << c.random;
    }
}

TEST(BackOff, OwnGeneratorSpreadsAndResetStartsAgain)
{
    BackOff backOff;
    for (int i = 0; i < 50; ++i) {
        const milliseconds wait = backOff.Next();
        backOff.Reset();
        EXPECT_GE(wait, 800ms);
        EXPECT_LE(wait, 1200ms);
    }
    EXPECT_EQ(backOff.Failures(), 0);
}

} // namespace
} // namespace tovi
