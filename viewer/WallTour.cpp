#include "viewer/WallTour.h"

#include <algorithm>

namespace tovi {

WallTour::WallTour(std::vector<int> pageCounts, std::chrono::seconds dwell, Clock clock)
    : m_pageCounts(std::move(pageCounts))
    , m_dwell(std::clamp<std::chrono::seconds::rep>(dwell.count(), kMinDwell, kMaxDwell))
    , m_clock(std::move(clock))
{
    if (m_pageCounts.empty())
        m_pageCounts.push_back(1);
    for (int& count : m_pageCounts)
        count = std::max(count, 1);
}

std::chrono::steady_clock::time_point WallTour::Now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void WallTour::Start(TourStop from)
{
    if (from.group >= m_pageCounts.size())
        from = {};
    from.page = std::clamp(from.page, 0, m_pageCounts[from.group] - 1);
    m_current = from;
    m_next = Now() + m_dwell;
    m_bRunning = true;
}

TourStop WallTour::After(TourStop from) const
{
    if (from.group >= m_pageCounts.size())
        return {};
    if (from.page + 1 < m_pageCounts[from.group])
        return {from.group, from.page + 1};
    return {(from.group + 1) % m_pageCounts.size(), 0};
}

std::optional<TourStop> WallTour::Due()
{
    if (!m_bRunning)
        return std::nullopt;
    const auto now = Now();
    if (now < m_next)
        return std::nullopt;
    // A late timer (a busy machine, a suspended laptop) moves once, not once per dwell missed.
    m_next = now + m_dwell;
    const TourStop next = After(m_current);
    if (next == m_current)
        return std::nullopt;
    m_current = next;
    return next;
}

std::optional<std::chrono::milliseconds> WallTour::TimeToNext() const
{
    if (!m_bRunning)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_next - Now());
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace tovi
