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
    return m_unit * (failures > 4 ? kCapUnits : 1 << (failures - 1));
}

std::chrono::milliseconds BackOff::Next()
{
    m_nFailures = std::min(m_nFailures + 1, 1000);
    const double share = std::clamp(m_random(), 0.0, 1.0);
    // Spread evenly between 80% and 120%, the top cut to the cap: at the cap the waits still
    // spread over 8 to 10 s instead of half of them landing on 10 s.
    const auto nominal = static_cast<double>(Nominal(m_nFailures).count());
    const double lowest = nominal * (1.0 - kSpread);
    const double highest
        = std::min(nominal * (1.0 + kSpread), static_cast<double>((m_unit * kCapUnits).count()));
    return std::chrono::milliseconds(std::llround(lowest + (highest - lowest) * share));
}

} // namespace tovi
