/*
 * Next counts a failure, takes the nominal wait for that count and scales it by a random factor;
 * the count grows until Reset.
 */
#include "capture/BackOff.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace tovi {

namespace {

BackOff::Random OwnRandom()
{
    auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

} // namespace

BackOff::BackOff(Random random, std::chrono::milliseconds unit)
    : m_random(random ? std::move(random) : OwnRandom())
    , m_unit(unit)
{
}

std::chrono::milliseconds BackOff::Nominal(int failures) const
{
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    // The third failure gives 1 << 2, so 4 units; from the sixth on it is 30.
    return m_unit * (failures > 5 ? 30 : 1 << (failures - 1));
}

std::chrono::milliseconds BackOff::Next()
{
    m_nFailures = std::min(m_nFailures + 1, 1000);
    const double share = std::clamp(m_random(), 0.0, 1.0);
    // Shares 0 and 1 give 0.8 and 1.2, so 4000 ms becomes 3200 to 4800 ms.
    const double factor = 1.0 - kSpread + 2.0 * kSpread * share;
    return std::chrono::milliseconds(
        std::llround(static_cast<double>(Nominal(m_nFailures).count()) * factor));
}

} // namespace tovi
