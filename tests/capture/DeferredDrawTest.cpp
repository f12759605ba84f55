/*
 * Checks when DeferredDraw runs the pictures submitted to it: at once, later by itself, or not at
 * all. Each test submits numbered pictures and compares the list of those drawn with the expected
 * order. An interval of an hour makes holding certain, zero rules it out, and 100 ms lets a held
 * picture come due during the test.
 */
#include "capture/DeferredDraw.h"

#include <chrono>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/WaitFor.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;

// The pictures drawn, in order, from whichever thread drew them.
class Drawn {
public:
    // The returned function keeps a pointer to this object, so a Drawn must outlive the
    // DeferredDraw it feeds; the tests declare it first.
    DeferredDraw::Draw Picture(int n)
    {
        return [this, n] {
            std::lock_guard lock(m_mutex);
            m_drawn.push_back(n);
        };
    }
    std::vector<int> List() const
    {
        std::lock_guard lock(m_mutex);
        return m_drawn;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_drawn;
};

// An interval no test outlasts: whatever comes after the first picture is held.
constexpr auto kForever = std::chrono::duration_cast<std::chrono::microseconds>(1h);

TEST(DeferredDrawTest, FirstPictureIsDrawnAtOnce)
{
    Drawn drawn;
    DeferredDraw draw;
    draw.Submit(drawn.Picture(1), kForever);
    EXPECT_EQ(drawn.List(), std::vector<int>{1});
    EXPECT_FALSE(draw.IsHolding());
}

TEST(DeferredDrawTest, PicturesWithinAnIntervalGiveWayToTheNewest)
{
    Drawn drawn;
    DeferredDraw draw;
    // 1 is drawn, 2 is held, 3 replaces 2 and 4 replaces 3, so Finish(true) has only 4 left to
    // draw.
    for (int n = 1; n <= 4; ++n)
        draw.Submit(drawn.Picture(n), kForever);
    EXPECT_EQ(drawn.List(), std::vector<int>{1});
    EXPECT_TRUE(draw.IsHolding());
    draw.Finish(true);
    EXPECT_EQ(drawn.List(), (std::vector<int>{1, 4})) << "2 and 3 were never drawn";
}

TEST(DeferredDrawTest, PictureAfterAnIntervalIsDrawnAtOnce)
{
    Drawn drawn;
    DeferredDraw draw;
    for (int n = 1; n <= 3; ++n) {
        draw.Submit(drawn.Picture(n), 0us);
        EXPECT_EQ(drawn.List().size(), static_cast<std::size_t>(n)) << "no wait for a late picture";
    }
}

TEST(DeferredDrawTest, HeldPictureIsDrawnWithoutAnotherComing)
{
    Drawn drawn;
    DeferredDraw draw;
    draw.Submit(drawn.Picture(1), 100ms);
    draw.Submit(drawn.Picture(2), 100ms);
    EXPECT_TRUE(WaitFor([&] { return drawn.List() == std::vector<int>{1, 2}; }));
    EXPECT_FALSE(draw.IsHolding());
    // Drawing a held picture must leave the object usable: 3 may be drawn at once or held first,
    // and both satisfy the wait.
    draw.Submit(drawn.Picture(3), 100ms);
    EXPECT_TRUE(WaitFor([&] { return drawn.List() == std::vector<int>{1, 2, 3}; }));
}

TEST(DeferredDrawTest, CancelAndFinishWithoutDrawingDropTheHeldPicture)
{
    Drawn drawn;
    {
        DeferredDraw draw;
        draw.Submit(drawn.Picture(1), kForever);
        draw.Submit(drawn.Picture(2), kForever);
        draw.Cancel();
        EXPECT_FALSE(draw.IsHolding());
        draw.Submit(drawn.Picture(3), kForever);
        draw.Finish(false);
    }
    // Checked after the block, so the destructor must not have drawn 2 or 3 either.
    EXPECT_EQ(drawn.List(), std::vector<int>{1});
}

} // namespace
} // namespace tovi
