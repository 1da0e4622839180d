// Local calendar time, as GetLocalTime gives it.
#pragma once

namespace platform {

struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalDateTime localNow();

}  // namespace platform
