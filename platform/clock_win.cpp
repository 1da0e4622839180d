/*
 * Copies the system's local time unshifted, since its months already count from 1.
 */
#include "platform/clock.h"

#include <windows.h>

namespace platform {

LocalDateTime localNow() {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform
