#pragma once

#include <chrono>
#include <functional>

namespace tovi {

/// The waits before the next request while a camera keeps failing: 1, 2, 4, 8 s, then every
/// 10 s, each spread by +-20% so that cameras behind one switch are not all asked at once when it
/// comes back, and never over 10 s: a rebooting camera is seen again within seconds of being
/// ready. The first picture starts the series again.
class BackOff final {
public:
    /// A number in [0, 1); empty: a generator of the worker's own.
    using Random = std::function<double()>;

    /// unit: the first wait; the others are its multiples (tests shorten it).
    explicit BackOff(Random random = {}, std::chrono::milliseconds unit = std::chrono::milliseconds(1000));

    /// The wait after one more failure in a row.
    std::chrono::milliseconds Next();
    void Reset() { m_nFailures = 0; }
    int Failures() const { return m_nFailures; }

    /// The wait after the n-th failure in a row (n from 1), before the spread.
    std::chrono::milliseconds Nominal(int failures) const;
    static constexpr double kSpread = 0.2;
    /// The longest wait, in units (10 s).
    static constexpr int kCapUnits = 10;

private:
    Random m_random;
    std::chrono::milliseconds m_unit;
    int m_nFailures = 0;
};

} // namespace tovi
