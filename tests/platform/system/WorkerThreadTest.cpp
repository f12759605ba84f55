/*
 * Checks the life of a WorkerThread: Create takes the body but holds it back, Resume lets it run,
 * and Join waits for its end. What the body finds out reaches the test through atomics, as the two
 * run on different threads.
 */
#include "platform/system/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThreadTest, BodyRunsOnlyAfterResumeAtIdlePriority)
{
    std::atomic<bool> ran{false};
    std::atomic<int> policy{-1};
    WorkerThread thread;
    ASSERT_TRUE(thread.Create([&] {
        sched_param param{};
        int current = -1;
        // Asked from inside the body, because pthread_self names the calling thread.
        pthread_getschedparam(pthread_self(), &current, &param);
        policy = current;
        ran = true;
    }));
    EXPECT_TRUE(thread.IsCreated());
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ran) << "created suspended";
    thread.Resume();
    thread.Join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(policy, SCHED_IDLE);
}

TEST(WorkerThreadTest, JoinWithoutResumeNeverRunsTheBody)
{
    std::atomic<bool> ran{false};
    {
        WorkerThread thread;
        ASSERT_TRUE(thread.Create([&] { ran = true; }));
        // Join must return although the body was never released, and the object then counts as not
        // created.
        thread.Join();
        EXPECT_FALSE(thread.IsCreated());
    }
    EXPECT_FALSE(ran);
}

TEST(WorkerThreadTest, OneThreadPerObject)
{
    WorkerThread thread;
    ASSERT_TRUE(thread.Create([] {}));
    EXPECT_FALSE(thread.Create([] {}));
    // The refused second Create must leave the first thread in place, ready to be resumed.
    thread.Resume();
}

TEST(WorkerThreadTest, KnowsItsOwnThread)
{
    WorkerThread thread;
    std::atomic<bool> inside{false};
    ASSERT_TRUE(thread.Create([&] { inside = thread.IsCurrent(); }));
    EXPECT_FALSE(thread.IsCurrent());
    thread.Resume();
    thread.Join();
    EXPECT_TRUE(inside);
}

} // namespace
} // namespace tovi
