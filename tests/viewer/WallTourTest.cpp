/*
 * Checks the arithmetic behind the viewer's wall without a window: how a list of cameras is cut
 * into pages, and when a tour moves on to which page of which group. The tour never waits for real
 * time; it reads a clock the fixture supplies, and each test moves that clock by hand before it
 * asks Due. Due is a poll that also advances the tour, so the order of calls matters: a stop is
 * handed out once, and the next dwell starts then.
 */
#include "viewer/WallTour.h"

#include <vector>

#include <gtest/gtest.h>

#include "viewer/WallPages.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Numbers start at 10, so a camera's number cannot pass for its index: Cameras(40) runs from 10 to
// 49.
std::vector<std::int32_t> Cameras(int count)
{
    std::vector<std::int32_t> cameras;
    for (int i = 0; i < count; ++i)
        cameras.push_back(10 + i);
    return cameras;
}

TEST(WallPagesTest, PagesOfTheWallsSizeInTreeOrder)
{
    struct Case {
        int cameras, perPage, pages, lastPageCount;
    };
    // An empty group still has one page, with nothing on it. Forty cameras at 16 a page make 16,
    // 16 and 8, whereas exactly 16 make one page and no empty second.
    for (Case c : {Case{0, 16, 1, 0}, Case{1, 16, 1, 1}, Case{16, 16, 1, 16}, Case{17, 16, 2, 1},
             Case{40, 16, 3, 8}, Case{12, 6, 2, 6}, Case{13, 8, 2, 5}}) {
        WallPages pages(Cameras(c.cameras), c.perPage);
        ASSERT_EQ(pages.PageCount(), c.pages) << c.cameras;
        std::vector<std::int32_t> seen;
        for (int page = 0; page < c.pages; ++page) {
            ASSERT_TRUE(pages.Show(page));
            const auto shown = pages.Cameras();
            EXPECT_EQ(static_cast<int>(shown.size()), page + 1 < c.pages ? c.perPage : c.lastPageCount);
            seen.insert(seen.end(), shown.begin(), shown.end());
        }
        // The pages joined together must give back the list, which shows that no camera is lost,
        // repeated or moved at a page boundary.
        EXPECT_EQ(seen, Cameras(c.cameras)) << c.cameras;
        EXPECT_FALSE(pages.Show(c.pages));
        EXPECT_FALSE(pages.Show(-1));
    }
}

TEST(WallPagesTest, NextAndPreviousWrap)
{
    // Forty cameras make pages 0 to 2. Four steps forward end on page 1, where the steps back
    // begin, and these end on page 1 too; its first camera has index 16 and so number 26.
    WallPages pages(Cameras(40), 16);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pages.Next());
        order.push_back(pages.Page());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
    order.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pages.Previous());
        order.push_back(pages.Page());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(pages.Cameras().front(), 10 + 16);

    WallPages one(Cameras(5), 16);
    EXPECT_FALSE(one.Next());
    EXPECT_FALSE(one.Previous());
    EXPECT_EQ(one.Page(), 0);
}

class WallTourTest : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};
    // The returned function reads m_now at each call, so adding to m_now is all a test does to let
    // time pass.
    WallTour::Clock Clock()
    {
        return [this] { return m_now; };
    }
};

TEST_F(WallTourTest, EachDwellTheNextPageThenTheNextGroupAndRoundAgain)
{
    // Three groups: 3 pages, 1 page, 2 pages.
    WallTour tour({3, 1, 2}, 5s, Clock());
    tour.Start({0, 0});
    const std::vector<TourStop> expected{{0, 1}, {0, 2}, {1, 0}, {2, 0}, {2, 1}, {0, 0}, {0, 1}};
    for (const TourStop& stop : expected) {
        // One millisecond short of the dwell nothing is due; at 5000 ms the stop comes out, and
        // asking again at the same instant gives nothing because the next dwell has begun.
        m_now += 4999ms;
        EXPECT_EQ(tour.Due(), std::nullopt);
        EXPECT_EQ(tour.TimeToNext(), 1ms);
        m_now += 1ms;
        EXPECT_EQ(tour.Due(), stop);
        EXPECT_EQ(tour.Current(), stop);
        EXPECT_EQ(tour.Due(), std::nullopt);
    }
}

TEST_F(WallTourTest, StopsOnInputAndStartsFromWhereTheWallIs)
{
    WallTour tour({4}, 10s, Clock());
    EXPECT_FALSE(tour.IsRunning());
    EXPECT_EQ(tour.TimeToNext(), std::nullopt);
    tour.Start({0, 2});
    m_now += 10s;
    EXPECT_EQ(tour.Due(), (TourStop{0, 3}));
    m_now += 3s;
    tour.Stop();
    m_now += 60s;
    EXPECT_EQ(tour.Due(), std::nullopt);
    EXPECT_EQ(tour.TimeToNext(), std::nullopt);
    // The user paged by hand to the first page, then started the tour again.
    tour.Start({0, 0});
    // Starting again grants a full dwell: the 3 s spent before the stop are not credited, so
    // nothing is due at 9 s and the move comes at 10 s.
    m_now += 9s;
    EXPECT_EQ(tour.Due(), std::nullopt);
    m_now += 1s;
    EXPECT_EQ(tour.Due(), (TourStop{0, 1}));
}

TEST_F(WallTourTest, ALateTimerMovesOnceAndOnePageStaysPut)
{
    WallTour tour({3}, 2s, Clock());
    tour.Start({0, 0});
    // Thirty dwells have passed, yet the tour moves one page only. The next dwell counts from this
    // call, so 2000 ms remain; a fixed two-second timetable would leave 1000.
    m_now += 61s;
    EXPECT_EQ(tour.Due(), (TourStop{0, 1}));
    EXPECT_EQ(tour.Due(), std::nullopt);
    EXPECT_EQ(tour.TimeToNext(), 2000ms);

    WallTour single({1}, 2s, Clock());
    single.Start({0, 0});
    m_now += 2s;
    EXPECT_EQ(single.Due(), std::nullopt);
    EXPECT_TRUE(single.IsRunning());
}

TEST_F(WallTourTest, DwellKeptInsideItsRangeAndAStartOutsideTheTourClamped)
{
    EXPECT_EQ(WallTour({1}, 0s).Dwell(), 1s);
    EXPECT_EQ(WallTour({1}, 100000s).Dwell(), 3600s);
    WallTour tour({2, 2}, 3s, Clock());
    // A group outside the tour sends it to the very first page, while a page outside a valid group
    // falls back to that group's last: {1, 9} becomes {1, 1}.
    tour.Start({7, 9});
    EXPECT_EQ(tour.Current(), (TourStop{0, 0}));
    tour.Start({1, 9});
    EXPECT_EQ(tour.Current(), (TourStop{1, 1}));
    m_now += 3s;
    EXPECT_EQ(tour.Due(), (TourStop{0, 0}));
}

} // namespace
} // namespace tovi
