/*
 * Checks the waits that a BackOff hands out after failures in a row: how they grow, how far chance
 * spreads them, and how a reset starts them again. With a random source passed in the waits are
 * exact; with the built-in one only their bounds are checked.
 */
#include "capture/BackOff.h"

#include <vector>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST(BackOff, DoublesFromOneSecondToSixteenThenWaitsThirtyEachTime)
{
    BackOff backOff([] { return 0.5; }); // the middle of the spread: no change
    std::vector<milliseconds> waits;
    for (int i = 0; i < 8; ++i)
        waits.push_back(backOff.Next());
    EXPECT_EQ(waits,
        (std::vector<milliseconds>{1000ms, 2000ms, 4000ms, 8000ms, 16000ms, 30000ms, 30000ms, 30000ms}));
    EXPECT_EQ(backOff.Failures(), 8);
}

// The random number from 0 to 1 becomes a factor from 0.8 to 1.2: 0.25 gives 0.9, so 1000 ms
// become 900 and 30000 become 27000.
TEST(BackOff, SpreadStaysWithinTwentyPercent)
{
    struct Case {
        double random;
        milliseconds first;
        milliseconds sixth;
    };
    for (const Case& c :
        {Case{0.0, 800ms, 24000ms}, Case{0.999999, 1200ms, 36000ms}, Case{0.25, 900ms, 27000ms}}) {
        BackOff backOff([&] { return c.random; });
        EXPECT_EQ(backOff.Next(), c.first) << c.random;
        for (int i = 0; i < 4; ++i)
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
