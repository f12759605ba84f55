#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "capture/BackOff.h"
#include "capture/CycleVerdict.h"
#include "capture/PictureBody.h"
#include "platform/system/ViewSettings.h"

namespace tovi {

/// What a tile shows about its camera beyond the picture: the banner over its bottom edge, the
/// pause before its next request and whether it is waiting to try again. Pure bookkeeping on
/// the times it is given, so tests drive it with a clock of their own.
class TileCondition final {
public:
    using Clock = std::chrono::steady_clock;

    TileCondition(const ViewSettings& settings, Clock::time_point start, BackOff::Random random = {},
        std::chrono::milliseconds backOffUnit = std::chrono::milliseconds(1000));

    /// One download has been judged; body is what it wrote (a picture's digest and size).
    void OnCycle(const CycleVerdict& verdict, const PictureBody::Digest& digest, std::uint64_t size,
        Clock::time_point now);

    /// The banner's text at now, empty for none.
    QString Banner(Clock::time_point now) const;
    /// How long to wait after the cycle just judged before the next request (0: at once).
    std::chrono::milliseconds Pause() const { return m_pause; }
    /// The last cycle failed and the next request waits for the back-off.
    bool IsRetrying() const { return m_pause.count() > 0; }
    /// The back-off's failures in a row.
    int Failures() const { return m_backOff.Failures(); }

    /// No new picture for longer than this shows its age: max(5 s, 10 x the recent interval).
    std::chrono::milliseconds StaleAfter() const;

private:
    ViewSettings m_settings;
    BackOff m_backOff;
    CycleVerdict::Kind m_kind = CycleVerdict::Kind::Picture;
    QString m_reason;
    std::chrono::milliseconds m_pause{0};
    Clock::time_point m_start;
    std::optional<Clock::time_point> m_lastPicture; // any picture, the same bytes included
    std::optional<Clock::time_point> m_lastChange;  // a picture of other bytes than the one before
    PictureBody::Digest m_digest{};
    std::uint64_t m_size = 0;
    std::optional<double> m_intervalMs; // smoothed time between pictures
};

} // namespace tovi
