/*
 * Checks percent decoding with malformed, cut-off and zero escapes, and the optional UTF-8
 * conversion.
 */
#include "api/percent_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A non-hex digit counts as -2: "%zz" is -2 * 16 - 2 = -34, byte 0xde, and "%4z" is 64 - 2 = 62,
// ">".
TEST(PercentDecode, Cases) {
    const struct {
        const char* name;
        std::string text, expected;
    } cases[] = {
        {"upper and lower digits", "%41%4a", "AJ"},
        {"plus stays", "a+b", "a+b"},
        {"not hex counts as -2", "%zz", "\xde"},
        {"one digit not hex", "%4z", ">"},
        {"percent at the very end", "ab%", "ab%"},
        {"one byte after the percent", "ab%4", "ab%4"},
        {"percent alone", "%", "%"},
        {"decoded zero adds nothing", "a%00b", "ab"},
        {"text ends at a zero byte", std::string("a\0%41", 5), "a"},
        {"escape right before the end", "x%41", "xA"},
        {"GBK bytes untouched", "雷电%31", "雷电1"},
        {"percent escapes a percent", "%25%41", "%A"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percentDecode(c.text), c.expected) << c.name;
}

// With the flag the six decoded bytes are converted from UTF-8; without it they come back
// unchanged.
TEST(PercentDecode, ConvertTakesTheBytesAsUtf8) {
    EXPECT_EQ(percentDecode("%E5%93%88%E5%96%BD", true), "哈喽");
    EXPECT_EQ(percentDecode("%E5%93%88%E5%96%BD"), "\xe5\x93\x88\xe5\x96\xbd");
}

}  // namespace
