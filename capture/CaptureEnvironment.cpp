/*
 * Copying the limits allocates a separate HttpLimits, so changing one environment's time-outs
 * leaves the others as they were.
 */
#include "capture/CaptureEnvironment.h"

#include "platform/net/HttpClient.h"

namespace tovi {

HeldHttpLimits::HeldHttpLimits()
    : m_limits(std::make_unique<HttpLimits>())
{
}

HeldHttpLimits::HeldHttpLimits(const HeldHttpLimits& other)
    : m_limits(std::make_unique<HttpLimits>(*other))
{
}

// The target always holds an object: the declared copy operations suppress moves, so none is
// emptied.
HeldHttpLimits& HeldHttpLimits::operator=(const HeldHttpLimits& other)
{
    *m_limits = *other;
    return *this;
}

HeldHttpLimits::~HeldHttpLimits() = default;

} // namespace tovi
