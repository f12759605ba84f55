/*
 * Reads the wall clock once and splits that one instant into local calendar fields, so the
 * milliseconds belong to the same second as the rest.
 */
#include "platform/system/LocalTime.h"

#include <ctime>

namespace tovi {

LocalTime CurrentLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime time;
    // tm counts years from 1900 and months from 0.
    time.year = static_cast<unsigned>(parts.tm_year + 1900);
    time.month = static_cast<unsigned>(parts.tm_mon + 1);
    time.day = static_cast<unsigned>(parts.tm_mday);
    time.hour = static_cast<unsigned>(parts.tm_hour);
    time.minute = static_cast<unsigned>(parts.tm_min);
    time.second = static_cast<unsigned>(parts.tm_sec);
    time.milliseconds = static_cast<unsigned>(now.tv_nsec / 1000000);
    return time;
}

} // namespace tovi
