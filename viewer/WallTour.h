#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tovi {

/// A place on the tour: a group of the tour and one of its pages.
struct TourStop {
    std::size_t group = 0; ///< into the page counts given
    int page = 0;
    friend bool operator==(const TourStop&, const TourStop&) = default;
};

/// The tour: every dwell it moves the wall to its next page, and after a group's last page on to
/// the next of the groups chosen for it (back to the first after the last). Any input that acts
/// on a tile stops it. It only says where to go and when; the viewer shows it. The clock is
/// injected so tests step time by hand.
class WallTour {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// pageCounts: the pages of each group of the tour in tree order (one group: only its pages).
    WallTour(std::vector<int> pageCounts, std::chrono::seconds dwell, Clock clock = {});

    static constexpr int kMinDwell = 1;
    static constexpr int kMaxDwell = 3600;
    static constexpr int kDefaultDwell = 10;

    /// Starts (again) from where the wall is, the next move one dwell from now.
    void Start(TourStop from);
    /// Input acted on a tile: no more moves until started again.
    void Stop() { m_bRunning = false; }
    bool IsRunning() const { return m_bRunning; }
    std::chrono::seconds Dwell() const { return m_dwell; }
    /// Where the wall is now by the tour's count.
    TourStop Current() const { return m_current; }

    /// The move due at this moment, if any: the next stop, the dwell counted again from now.
    std::optional<TourStop> Due();
    /// How long until the next move (zero when due; nullopt when stopped): the viewer's timer.
    std::optional<std::chrono::milliseconds> TimeToNext() const;
    /// The stop after from, wrapping through pages then groups.
    TourStop After(TourStop from) const;

private:
    std::chrono::steady_clock::time_point Now() const;

    std::vector<int> m_pageCounts;
    std::chrono::seconds m_dwell;
    Clock m_clock;
    bool m_bRunning = false;
    TourStop m_current;
    std::chrono::steady_clock::time_point m_next{};
};

} // namespace tovi
