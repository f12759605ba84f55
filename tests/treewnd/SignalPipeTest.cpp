// SIGTERM and SIGINT reach the UI thread as Qt signals, one per signal, and nothing else.
#include "treewnd/SignalPipe.h"

#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "tests/support/WaitFor.h"

namespace tovi {
namespace {

using test::WaitFor;

TEST(SignalPipe, EachSignalArrivesOnTheUiThread)
{
    // The pipe takes over both signals here, so it must be installed before the first raise;
    // otherwise SIGTERM's default action would end the test process.
    SignalPipe pipe;
    ASSERT_TRUE(pipe.IsInstalled());
    std::vector<int> received;
    QObject::connect(&pipe, &SignalPipe::Received, [&](int number) { received.push_back(number); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(received.empty()) << "the handler itself only writes into the pipe";
    // The wait ends at three, and the exact comparison after it also catches a wrong order or two
    // equal signals merged into one.
    WaitFor([&] { return received.size() >= 3; });
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGTERM}));
}

TEST(SignalPipe, DrainNowHandsOverPendingSignalsAtOnce)
{
    SignalPipe pipe;
    int count = 0;
    QObject::connect(&pipe, &SignalPipe::Received, [&](int) { ++count; });
    ASSERT_EQ(std::raise(SIGINT), 0);
    pipe.DrainNow();
    EXPECT_EQ(count, 1);
    // A drained signal is used up: a second drain finds nothing and the count stays at 1.
    pipe.DrainNow();
    EXPECT_EQ(count, 1);
}

TEST(SignalPipe, RestoresThePreviousHandlersAndAllowsOnlyOneAtATime)
{
    struct sigaction before { };
    // A null new action only reads the current handler and leaves it in place.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        SignalPipe first;
        ASSERT_TRUE(first.IsInstalled());
        // Leaving the block destroys second before first, so the later comparison also covers the
        // end of a pipe that was not installed.
        SignalPipe second;
        EXPECT_FALSE(second.IsInstalled());
        struct sigaction during { };
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after { };
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    SignalPipe again;
    EXPECT_TRUE(again.IsInstalled());
}

} // namespace
} // namespace tovi
