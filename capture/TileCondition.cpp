/*
 * Turns each download cycle's verdict into a banner text, a pause before the next request and a
 * staleness limit. OnCycle records the outcome and its time; Banner and StaleAfter only read that
 * state. A failed cycle changes the verdict and the pause but leaves the picture times alone, so
 * elapsed times go on counting across it.
 */
#include "capture/TileCondition.h"

#include <algorithm>

#include "platform/ui/StringTable.h"
#include "res/Numbers.h"

namespace tovi {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr milliseconds kLeastStale{5000};
constexpr int kStaleIntervals = 10;
constexpr double kSmoothing = 0.25; // weight of the newest interval: a few frames make "recent"

} // namespace

TileCondition::TileCondition(const ViewSettings& settings, Clock::time_point start, BackOff::Random random,
    std::chrono::milliseconds backOffUnit)
    : m_settings(settings)
    , m_backOff(std::move(random), backOffUnit)
    , m_start(start)
{
}

void TileCondition::OnCycle(
    const CycleVerdict& verdict, const PictureBody::Digest& digest, std::uint64_t size, Clock::time_point now)
{
    m_kind = verdict.kind;
    m_reason = verdict.reason;
    if (verdict.kind != CycleVerdict::Kind::Picture) {
        m_pause = m_backOff.Next();
        return;
    }
    m_backOff.Reset();
    m_pause = milliseconds(0);
    if (m_lastPicture) {
        const double interval
            = static_cast<double>(duration_cast<milliseconds>(now - *m_lastPicture).count());
        // The first interval is taken whole; later ones move the mean a quarter of the way: 1000
        // ms followed by 2000 ms gives 1250 ms.
        m_intervalMs = m_intervalMs ? *m_intervalMs + kSmoothing * (interval - *m_intervalMs) : interval;
    }
    m_lastPicture = now;
    // A camera that keeps sending the very same bytes has stopped as surely as one that is silent.
    if (!m_lastChange || digest != m_digest || size != m_size)
        m_lastChange = now;
    m_digest = digest;
    m_size = size;
}

milliseconds TileCondition::StaleAfter() const
{
    // A mean of 1250 ms gives 12.5 s; 200 ms gives 2 s, which the floor raises to 5 s. Until two
    // pictures have come there is no mean and the floor alone applies.
    const milliseconds recent(m_intervalMs ? static_cast<long long>(*m_intervalMs * kStaleIntervals) : 0);
    return std::max(kLeastStale, recent);
}

QString TileCondition::Banner(Clock::time_point now) const
{
    switch (m_kind) {
    case CycleVerdict::Kind::NoConnection:
        // Until a first picture has come, the time without connection counts from the tile's
        // start.
        return FormatString(str::NoConnection,
            {ElapsedText(duration_cast<milliseconds>(now - m_lastPicture.value_or(m_start)))});
    case CycleVerdict::Kind::Fault:
        return m_reason;
    case CycleVerdict::Kind::Picture:
        break;
    }
    if (!m_settings.showAge || !m_lastChange)
        return {};
    const milliseconds age = duration_cast<milliseconds>(now - *m_lastChange);
    if (age <= StaleAfter())
        return {};
    return FormatString(str::PictureAge, {ElapsedText(age)});
}

} // namespace tovi
