// Host build: the user's name and the clock are real; the registry is among
// the host stubs.
#include "platform/system.h"

#include <pwd.h>
#include <unistd.h>

#include <ctime>

namespace platform {

std::string currentUserName() {
    passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_name) return {};
    std::string name = entry->pw_name;
    if (name.size() + 1 > 50) return {};
    return name;
}

std::uint64_t monotonicMs() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000000;
}

LocalDateTime localNow() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t = {};
    localtime_r(&now.tv_sec, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace platform
