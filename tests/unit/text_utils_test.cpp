/*
 * Runs the text helpers over tables of inputs and expected results: cutting text out between two
 * markers, converting between UTF-8, code page 936 and UTF-16, and reading a number off the front
 * of a string. In the table tests one loop calls the helper for each row and prints the row's name
 * or text on failure, so a new case needs only a new row. The code page tests spell most strings
 * out as byte values, because zero bytes and byte order are part of what they check.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

struct BetweenCase {
    const char* name;
    std::string text, left, right, expected;
};

TEST(TextBetween, Cases) {
    // In x[a[b]c the first [ is at index 1 and the first ] behind it at 5, so the result is
    // indexes 2 to 4, inner [ included. An empty result has several causes: a missing marker, an
    // empty marker or two markers that touch, and a caller can't tell them apart.
    const BetweenCase cases[] = {
        {"plain", "a<b>c", "<", ">", "b"},
        {"left twice keeps the second", "x[a[b]c", "[", "]", "a[b"},
        {"right only before left", "]x[y", "[", "]", ""},
        {"markers touch", "a[]b", "[", "]", ""},
        {"left ends the text", "abc[", "[", "]", ""},
        {"left missing", "abc]", "[", "]", ""},
        {"right missing", "[abc", "[", "]", ""},
        {"first right after left", "k=1;k=2;", "k=", ";", "1"},
        {"quote marker both sides", "name=\"雷电\" id=\"3\"", kQuoteMarker, kQuoteMarker, "雷电"},
        {"quote marker inside a marker", "<a name=\"x y\"/>", std::string("name=") + kQuoteMarker, kQuoteMarker,
         "x y"},
        {"marker text in the searched text is literal", "#引号a#引号", "\"", "\"", ""},
        {"multi-byte markers", "开始中文结束", "开始", "结束", "中文"},
        {"empty marker", "abc", "", "c", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textBetween(c.text, c.left, c.right), c.expected) << c.name;
    }
}

TEST(TextBetween, LeavesCallersMarkersAlone) {
    // The markers are taken read-only, so a caller may pass its constants.
    static_assert(std::is_invocable_r_v<std::string, decltype(&textBetween), const std::string&,
                                        const std::string&, const std::string&>);
    // A variable, not the constant itself, so that the comparison after the call would show a
    // change made to it.
    std::string left = kQuoteMarker;
    EXPECT_EQ(textBetween("\"a\" \"b\"", left, left), "a");
    EXPECT_EQ(left, kQuoteMarker) << "the marker is replaced in a copy";
    // The text holds no quote character, so a marker that still stands for a quote finds nothing.
    EXPECT_EQ(textBetween("x#引号a#引号", left, left), "") << "so a second call still means a quote";
}

struct AllCase {
    const char* name;
    std::string text, left, right;
    std::vector<std::string> expected;
};

TEST(AllTextsBetween, Cases) {
    // The search goes on behind each closing marker. In "a"-"b" the second quote closes the first
    // match and can't open another, so the dash is never returned. In [a][b[c] the second match
    // opens at index 3 and runs to the last ], which keeps the inner [ as text.
    const AllCase cases[] = {
        {"quotes pair by pair", R"("a" "b" "c")", "\"", "\"", {"a", "b", "c"}},
        {"never the text between pairs", R"("a"-"b")", "\"", "\"", {"a", "b"}},
        {"closing marker not reused", "<1><2>", "<", ">", {"1", "2"}},
        {"empty match kept", "[][x]", "[", "]", {"", "x"}},
        {"opener inside a match is text", "[a][b[c]", "[", "]", {"a", "b[c"}},
        {"unclosed at the end", "[a][b", "[", "]", {"a"}},
        {"no left marker", "abc", "[", "]", {}},
        {"quote marker has no meaning here", "\"a\"", kQuoteMarker, kQuoteMarker, {}},
        {"multi-byte markers", "名=甲；名=乙；", "名=", "；", {"甲", "乙"}},
    };
    for (const auto& c : cases) {
        // A fresh list for each row, since the function appends and would carry matches over. It
        // returns the searched text unchanged; the matches come back only through the list.
        std::vector<std::string> list;
        EXPECT_EQ(allTextsBetween(c.text, list, c.left, c.right), c.text) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(AllTextsBetween, AppendsBehindExistingEntries) {
    std::vector<std::string> list = {"old"};
    allTextsBetween("(x)(y)", list, "(", ")");
    EXPECT_EQ(list, (std::vector<std::string>{"old", "x", "y"}));
}

TEST(AllTextsBetween, EmptyMarkersEndAtOnce) {
    std::vector<std::string> list;
    // An empty marker is found at every position without using up a character, so a search that
    // went on would never reach the end of the text.
    allTextsBetween("abc", list, "", "");
    EXPECT_TRUE(list.empty());
}

// Builds a string from byte values and keeps zeros, at which a string made from a plain literal
// would end.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(CodePages, Utf8ToGbk) {
    EXPECT_EQ(utf8ToGbk(""), "");
    EXPECT_EQ(utf8ToGbk("plain ASCII 123"), "plain ASCII 123");
    // 雷电 in UTF-8 and in code page 936.
    EXPECT_EQ(utf8ToGbk(bytes({0xE9, 0x9B, 0xB7, 0xE7, 0x94, 0xB5})), bytes({0xC0, 0xD7, 0xB5, 0xE7}));
    // The literal itself is GBK in both builds.
    EXPECT_EQ(utf8ToGbk(bytes({0xE9, 0x9B, 0xB7, 0xE7, 0x94, 0xB5})), "雷电");
    // Characters that code page 936 lacks become '?', one per UTF-16 unit.
    EXPECT_EQ(utf8ToGbk(bytes({'a', 0xE2, 0x82, 0xA9, 'b'})), "a?b");
    // These four bytes are U+1F600, which needs a surrogate pair and so gives two question marks;
    // U+20A9 above fits one unit and gives one.
    EXPECT_EQ(utf8ToGbk(bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'})), "a??b");
}

TEST(CodePages, MultiByteToUtf16) {
    // Each unit is stored low byte first and a zero unit closes the result, so three letters take
    // eight bytes and even an empty source gives two.
    EXPECT_EQ(multiByteToUtf16("abc"), bytes({0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));
    EXPECT_EQ(multiByteToUtf16(""), bytes({0, 0}));
    EXPECT_EQ(multiByteToUtf16("雷", 936), bytes({0xF7, 0x96, 0, 0}));
    // The source ends at its first zero byte.
    EXPECT_EQ(multiByteToUtf16(std::string("a\0b", 3)), bytes({0x61, 0, 0, 0}));
}

TEST(CodePages, Utf16ToMultiByte) {
    EXPECT_EQ(utf16ToMultiByte(bytes({0x61, 0, 0x62, 0, 0, 0}), 65001), "ab");
    EXPECT_EQ(utf16ToMultiByte(bytes({0xF7, 0x96, 0x35, 0x75, 0, 0}), 936), "雷电");
    // Reading ends at the first zero unit, so the b behind it is dropped.
    EXPECT_EQ(utf16ToMultiByte(bytes({0x61, 0, 0, 0, 0x62, 0}), 936), "a");
}

TEST(LeadingNumber, Cases) {
    // Only a plain decimal at the front counts: 1e3 stops at the e and gives 1, 0x10 stops at the
    // x and gives 0. The integer is cut towards zero, -1.9 to -1, and held within the range of
    // int, so 99999999999 gives 2147483647.
    struct Case {
        const char* text;
        double number;
        int integer;
    } cases[] = {
        {"", 0, 0},           {"abc", 0, 0},          {"10", 10, 10},        {" 10", 10, 10},
        {"10abc", 10, 10},    {"1.5", 1.5, 1},        {"-1.9", -1.9, -1},    {"+7", 7, 7},
        {".5", 0.5, 0},       {"5.", 5, 5},           {"-", 0, 0},           {".", 0, 0},
        {"1e3", 1, 1},        {"0x10", 0, 0},         {"inf", 0, 0},         {"nan", 0, 0},
        {"99999999999", 99999999999.0, 2147483647},   {"-99999999999", -99999999999.0, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << c.text;
        EXPECT_EQ(leadingInteger(c.text), c.integer) << c.text;
    }
}

}  // namespace
