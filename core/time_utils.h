// Timestamps and the uptime text of the instance list.
#pragma once

#include <optional>
#include <string>

#include "platform/system.h"

// One character gets a leading "0"; any other text is returned unchanged.
std::string padToTwoDigits(const std::string& text);

// "00:00:07", "00:05:03", "1:00:05", "27:12:29"; below a minute (negative
// values too) "00:00:" + the seconds.
std::string uptimeText(long long seconds);

// Whole seconds from the local date-time 1970-01-01 08:00:00 to dateTime.
long long secondsSinceLocalOrigin(const platform::LocalDateTime& dateTime);

// Seconds since the origin followed by the three millisecond digits, padded with
// "0" at the end to 13 characters, or cut and padded to 10 with secondsOnly.
std::string currentUnixTimestamp(bool secondsOnly = false);
std::string toUnixTimestamp(std::optional<platform::LocalDateTime> dateTime = std::nullopt, bool secondsOnly = false,
                            bool padSeconds = false);
