/*
 * Formats durations and turns local date-times into timestamp texts. Both timestamp functions go
 * through timestampOf, which puts the seconds of secondsSinceLocalOrigin before three millisecond
 * digits; they differ in how they pad the result.
 */
#include "core/time_utils.h"

#include <algorithm>

namespace {

std::string leftPad(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count towards the year before, which puts the leap day at the end of
    // the shifted year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 has y 1969, era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

std::string timestampOf(const platform::LocalDateTime& t, bool padSeconds) {
    std::string secs = std::to_string(secondsSinceLocalOrigin(t));
    if (padSeconds) secs = leftPad(secs, 10);
    return secs + leftPad(std::to_string(t.millisecond), 3);
}

}  // namespace

std::string padToTwoDigits(const std::string& text) {
    return text.size() == 1 ? "0" + text : text;
}

std::string uptimeText(long long seconds) {
    if (seconds < 60) return "00:00:" + padToTwoDigits(std::to_string(seconds));
    // 97949 seconds leave 749 after whole hours: 12 minutes and 29 seconds, behind 27 hours that
    // are not split into days.
    const std::string minutes = padToTwoDigits(std::to_string(seconds % 3600 / 60));
    const std::string secs = padToTwoDigits(std::to_string(seconds % 60));
    if (seconds < 3600) return "00:" + minutes + ":" + secs;
    return std::to_string(seconds / 3600) + ":" + minutes + ":" + secs;
}

long long secondsSinceLocalOrigin(const platform::LocalDateTime& t) {
    const long long days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
    // The 8 hours taken off fit a clock at UTC+8: 08:00:00 on the first day gives 28800 - 28800 =
    // 0.
    return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second - 8 * 3600LL;
}

std::string currentUnixTimestamp(bool secondsOnly) {
    std::string text = timestampOf(platform::localNow(), false);
    if (secondsOnly) {
        // These are exactly the seconds as long as they have 10 digits, from 1000000000 on.
        text = text.substr(0, 10);
        text.resize(std::max<size_t>(text.size(), 10), '0');
    } else if (text.size() < 13) {
        text.resize(13, '0');
    }
    return text;
}

std::string toUnixTimestamp(std::optional<platform::LocalDateTime> dateTime, bool secondsOnly, bool padSeconds) {
    const std::string full = timestampOf(dateTime ? *dateTime : platform::localNow(), padSeconds);
    return secondsOnly ? full.substr(0, 10) : full;
}
