/*
 * Splits the realtime clock into local calendar fields.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

LocalDateTime localNow() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t = {};
    localtime_r(&now.tv_sec, &t);
    // tm_year 124 and tm_mon 0 become 2024 and 1.
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace platform
