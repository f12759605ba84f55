#pragma once

namespace tovi {

/// The local date and time, as saved frames name them.
struct LocalTime {
    unsigned year = 0;
    unsigned month = 0; // 1..12
    unsigned day = 0;   // 1..31
    unsigned hour = 0;  // 0..23
    unsigned minute = 0;
    unsigned second = 0;
    unsigned milliseconds = 0;
};

LocalTime CurrentLocalTime();

} // namespace tovi
