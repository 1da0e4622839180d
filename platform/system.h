// The system's own state: registry values, the user's name, the local clock.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// The REG_SZ or REG_EXPAND_SZ value (unexpanded) as GBK text; an empty
// valueName reads the key's default value. "" when the key or value is missing
// or holds another type.
std::string readRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName);

// The name of the user the process runs as: GBK text; "" when it cannot be
// read or does not fit in 50 bytes with its terminator (the buffer the system
// has always used for it).
std::string currentUserName();

// Local calendar time, as GetLocalTime gives it.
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
// Milliseconds of a clock that only goes forward (not the wall clock).
std::uint64_t monotonicMs();

}  // namespace platform
