/*
 * Checks how durations and local dates become text: clock-style uptime, two-digit padding and
 * timestamps in seconds or milliseconds. All inputs are fixed values except in the last test,
 * which reads the current time and can therefore check only the length and the digits.
 */
#include "core/time_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UptimeText, Table) {
    // Hours are padded only while they are zero: 3599 gives 00:59:59 but 3600 gives 1:00:00. They
    // don't wrap at a day: 97949 is 27 * 3600 + 12 * 60 + 29, hence 27:12:29.
    const struct {
        long long seconds;
        const char* expected;
    } cases[] = {
        {0, "00:00:00"},      {7, "00:00:07"},    {59, "00:00:59"},   {60, "00:01:00"},
        {303, "00:05:03"},    {3599, "00:59:59"}, {3600, "1:00:00"},  {3605, "1:00:05"},
        {3725, "1:02:05"},    {97949, "27:12:29"}, {360000, "100:00:00"},
        {-5, "00:00:-5"},     {-75, "00:00:-75"},  // a clock put back: seconds only, unpadded
    };
    for (const auto& c : cases) EXPECT_EQ(uptimeText(c.seconds), c.expected) << c.seconds;
}

TEST(PadToTwoDigits, OnlyASingleCharacterIsPadded) {
    // The rule counts characters and ignores what they are, so x becomes 0x, while -5 already has
    // two and stays.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"5", "05"}, {"0", "00"}, {"12", "12"}, {"", ""}, {"-5", "-5"}, {"123", "123"}, {"x", "0x"}};
    for (const auto& c : cases) EXPECT_EQ(padToTwoDigits(c.text), c.expected) << c.text;
}

TEST(Timestamps, SecondsCountFromEightOClockOnNewYearsDay1970) {
    // With the origin at eight o'clock the results equal Unix time for a clock set to UTC+8.
    // Milliseconds don't round up: 999 of them leave the last row at 23:59:59.
    const struct {
        platform::LocalDateTime t;
        long long expected;
    } cases[] = {
        {{1970, 1, 1, 8, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, -8 * 3600},
        {{2000, 3, 1, 8, 0, 0, 0}, 951868800},  // after a leap day of a year divisible by 400
        {{2023, 11, 15, 6, 13, 20, 0}, 1700000000},
        {{2024, 12, 31, 23, 59, 59, 999}, 1735660799},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsSinceLocalOrigin(c.t), c.expected) << c.t.year << "-" << c.t.month << "-" << c.t.day;
    }
}

TEST(Timestamps, MillisecondsAreAppendedAsThreeDigits) {
    const platform::LocalDateTime t{2023, 11, 15, 6, 13, 20, 7};
    EXPECT_EQ(toUnixTimestamp(t), "1700000000007");
    EXPECT_EQ(toUnixTimestamp(t, true), "1700000000");
    // Before 2001-09-09 the seconds have nine digits; padSeconds restores ten.
    const platform::LocalDateTime early{1971, 1, 1, 8, 0, 0, 250};
    // One year is 365 * 86400 = 31536000 seconds, eight digits, so padding puts two zeros in
    // front.
    EXPECT_EQ(toUnixTimestamp(early), "31536000250");
    EXPECT_EQ(toUnixTimestamp(early, false, true), "0031536000250");
    EXPECT_EQ(toUnixTimestamp(early, true, true), "0031536000");
}

TEST(Timestamps, CurrentTimestampHasThirteenOrTenDigits) {
    EXPECT_EQ(currentUnixTimestamp().size(), 13u);
    EXPECT_EQ(currentUnixTimestamp(true).size(), 10u);
    EXPECT_EQ(currentUnixTimestamp().find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
