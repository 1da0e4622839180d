// Code-page conversion on both builds: bad byte sequences are replaced as
// MultiByteToWideChar replaces them under Wine 8, and the escapes that carry
// what code page 936 lacks through a GBK path text.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Builds the text from numbers because a hex escape in a literal swallows hex digits that follow
// it: "\x9BA" would be read as one escape, not as 9B and the letter A.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

// One input and the UTF-16 text it must decode to; the name is printed on failure, where the raw
// bytes would be hard to read.
struct DecodeCase {
    const char* name;
    std::string in;
    std::u16string expected;
};

// Measured under Wine 8; the host build must give the same.
TEST(BadSequences, Utf8IsReplacedAsWindowsDoes) {
    // The number of U+FFFD shows how many bytes one replacement covers. A lead whose second byte
    // is a continuation it may not have takes that byte along: E0 80 80 gives two, one for E0 80
    // and one for the last byte, and F0 80 80 80 gives three. C0, C1 and F5 cannot begin a
    // sequence and are replaced alone, so F5 80 80 80 gives four. An ASCII byte that cuts a
    // sequence short is normally kept.
    const DecodeCase cases[] = {
        {"3-byte cut by ASCII", bytes({0xE9, 0x9B, 0x41}), u"\uFFFDA"},
        {"3-byte cut by ASCII after its lead", bytes({0xE9, 0x41}), u"\uFFFDA"},
        {"2-byte cut by ASCII", bytes({0xC3, 0x41}), u"\uFFFDA"},
        {"2-byte at the end", bytes({0x41, 0xC3}), u"A\uFFFD"},
        {"3-byte at the end", bytes({0x41, 0xE9, 0x9B}), u"A\uFFFD"},
        {"4-byte at the end", bytes({0xF0, 0x9F, 0x98}), u"\uFFFD"},
        {"4-byte cut by ASCII", bytes({0xF0, 0x9F, 0x98, 0x41}), u"\uFFFDA"},
        // A sequence that would run past the terminator swallows the rest.
        {"4-byte lead two bytes before the end", bytes({0xF0, 0x41}), u"\uFFFD"},
        {"4-byte lead three bytes before the end", bytes({0xF0, 0x41, 0x42}), u"\uFFFDAB"},
        {"overlong 2-byte", bytes({0xC0, 0x80}), u"\uFFFD\uFFFD"},
        {"overlong 2-byte, highest", bytes({0xC1, 0xBF}), u"\uFFFD\uFFFD"},
        {"overlong 3-byte", bytes({0xE0, 0x80, 0x80}), u"\uFFFD\uFFFD"},
        {"overlong 3-byte, highest", bytes({0xE0, 0x9F, 0xBF}), u"\uFFFD\uFFFD"},
        {"overlong 3-byte before ASCII", bytes({0xE0, 0x80, 0x41}), u"\uFFFDA"},
        {"overlong 4-byte", bytes({0xF0, 0x80, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
        {"overlong 4-byte, highest", bytes({0xF0, 0x8F, 0xBF, 0xBF}), u"\uFFFD\uFFFD\uFFFD"},
        {"high surrogate", bytes({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD"},
        {"low surrogate", bytes({0xED, 0xBF, 0xBF}), u"\uFFFD\uFFFD"},
        {"surrogate pair in 3-byte forms", bytes({0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80}),
         u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"last before the surrogates", bytes({0xED, 0x9F, 0xBF}), u"\uD7FF"},
        {"beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
        {"U+10FFFF itself", bytes({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
        {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", bytes({0x80}), u"\uFFFD"},
        {"stray continuations", bytes({0x80, 0xBF, 0x41}), u"\uFFFD\uFFFDA"},
        {"lead before a lead", bytes({0xC2, 0xC2, 0x80}), u"\uFFFD\u0080"},
        {"3-byte cut by a lead", bytes({0xE1, 0x80, 0xC2, 0x80}), u"\uFFFD\u0080"},
        {"FE and FF", bytes({0xFE, 0xFF, 0x41}), u"\uFFFD\uFFFDA"},
        {"4-byte whole", bytes({0xF0, 0x90, 0x80, 0x80}), u"\U00010000"},
        {"byte-order mark is a character", bytes({0xEF, 0xBB, 0xBF, 0x41}), u"\uFEFFA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toUtf16(c.in, platform::kCodePageUtf8), c.expected) << c.name;
    }
}

// Here the replacement is "?" and not U+FFFD. A lead byte takes the next byte with it even when
// the two form no character, so 81 30 41 gives "?A" and the 30 is lost. FF is no lead: it stands
// alone and maps to the private-use unit U+F8F5.
TEST(BadSequences, Gbk) {
    const DecodeCase cases[] = {
        {"lead and an ASCII byte are one character", bytes({0x81, 0x30, 0x41}), u"?A"},
        {"lead and a byte outside the trail range", bytes({0x81, 0x7F, 0x41}), u"?A"},
        {"lead and FF", bytes({0x81, 0xFF, 0x41}), u"?A"},
        {"lead at the end", bytes({0x41, 0x81}), u"A?"},
        {"80 is the euro sign", bytes({0x80}), u"\u20AC"},
        {"FF alone", bytes({0xFF, 0x41}), u"\uF8F5A"},
        {"a pair", bytes({0xC0, 0xD7}), u"\u96F7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::toUtf16(c.in, platform::kCodePageGbk), c.expected) << c.name;
    }
    // The mapping of FF works in both directions, so a real U+F8F5 in a path would turn into the
    // byte that begins an escape. That is why the path cases below include it.
    EXPECT_EQ(platform::fromUtf16(u"\uF8F5", platform::kCodePageGbk), "\xFF");
}

// The five undefined bytes become the control characters of the same number and turn back into the
// same bytes, so text passed through 1252 loses nothing.
TEST(BadSequences, BytesThatCodePage1252LeavesUndefinedPassThrough) {
    const std::string undefined = bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D});
    EXPECT_EQ(platform::toUtf16(undefined, 1252), u"\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(platform::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D", 1252), undefined);
}

struct PathCase {
    const char* name;
    std::u16string wide;
};

// Paths that plain GBK conversion would damage or make ambiguous. U+00A6 would turn into "|",
// which a Windows file name cannot hold, and a real "?" must stay apart from one that replaces a
// foreign character. The lone surrogate is joined on as a number because a literal may not contain
// it as an escape.
const PathCase kForeign[] = {
    {"latin", u"C:\\users\\J\u00F6rg\\AppData"},
    {"hangul", u"C:\\users\\\uAE40\uBBFC\uC218\\Temp\\"},
    {"beside Chinese", u"C:\\\u96F7\u7535\\J\u00F6rg\u96F7\\x"},
    {"a pair of surrogates", u"C:\\\U0001F600\\a"},
    {"a lone surrogate", std::u16string(u"C:\\") + char16_t(0xD800) + u"\\a"},
    {"best fit would give '|'", u"C:\\a\u00A6b"},
    {"the unit behind 0xFF", u"C:\\\uF8F5\\a"},
    {"'?' beside a foreign character", u"C:\\?\u00F6"},
};

TEST(PathEscapes, ForeignCharactersRoundTrip) {
    for (const auto& c : kForeign) {
        const std::string gbk = platform::escapedFromUtf16(c.wide);
        EXPECT_EQ(platform::unescapedToUtf16(gbk), c.wide) << c.name;
        // The result must also differ from the plain conversion, which shows that an escape was
        // really written.
        EXPECT_NE(gbk, platform::fromUtf16(c.wide, platform::kCodePageGbk)) << c.name;
    }
}

TEST(PathEscapes, EscapesHoldNoAsciiAndEndAtACharacter) {
    const std::string gbk = platform::escapedFromUtf16(u"\u00F6\\\uAE40\\\U0001F600\\x");
    // A GBK-aware walk that steps over lead-trail pairs lands on every "\".
    std::string seen;
    for (size_t i = 0; i < gbk.size();) {
        const unsigned char b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) seen.push_back(static_cast<char>(b));
        // Bytes 81 to FE lead a pair and take two steps, the others, FF among them, take one. An
        // escape is FF and two such pairs, so the walk leaves it exactly at the next character.
        i += b >= 0x81 && b <= 0xFE ? 2 : 1;
    }
    // Three separators and the final x: none of the escape bytes was seen as ASCII, and no
    // separator was swallowed as a trail byte.
    EXPECT_EQ(seen, "\\\\\\x");
}

TEST(PathEscapes, GbkTextsAreUnchanged) {
    const std::u16string texts[] = {u"", u"C:\\users\\root\\AppData\\Roaming", u"C:\\\u96F7\u7535\\\u591A\u5F00 1",
                                    u"a?b", u"\u20AC\uFF3C"};
    for (const auto& wide : texts) {
        // Text that GBK can hold comes out the same as from plain conversion, including a real
        // "?", so escaping can be applied to any path without changing the ordinary ones.
        EXPECT_EQ(platform::escapedFromUtf16(wide), platform::fromUtf16(wide, platform::kCodePageGbk));
        const std::string gbk = platform::fromUtf16(wide, platform::kCodePageGbk);
        EXPECT_EQ(platform::unescapedToUtf16(gbk), platform::toUtf16(gbk, platform::kCodePageGbk));
    }
    // The length 4 keeps the zero inside the string; without it the constructor would stop there
    // and the case would not test the cut.
    EXPECT_EQ(platform::escapedFromUtf16(std::u16string(u"ab\0\u00F6", 4)), "ab") << "ends at the first zero";
}

// An escape is FF and four bytes, each 81 plus one hex digit of a UTF-16 unit: 81 81 90 87 gives
// 0, 0, F, 6, which is U+00F6. It is decoded only if the unit is one that escaping would have
// written. ASCII such as the quote (0022) is refused, and so is 96F7, which GBK holds itself. 91
// is beyond the last digit, and an FF that is the second byte of a pair begins no escape.
TEST(PathEscapes, OnlyForeignCharactersAreDecoded) {
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"a quote", bytes({'a', 0xFF, 0x81, 0x81, 0x83, 0x83, 'b'})},
        {"an ampersand", bytes({0xFF, 0x81, 0x81, 0x83, 0x87})},
        {"a backslash", bytes({0xFF, 0x81, 0x81, 0x86, 0x8D})},
        {"zero", bytes({0xFF, 0x81, 0x81, 0x81, 0x81})},
        {"a character that 936 has", bytes({0xFF, 0x8A, 0x87, 0x90, 0x88})},
        {"a byte outside the nibbles", bytes({0xFF, 0x81, 0x81, 0x8F, 0x91})},
        {"cut short", bytes({'x', 0xFF, 0x81, 0x81, 0x8F})},
        {"inside a lead-trail pair", bytes({0x81, 0xFF, 0x81, 0x81, 0x90, 0x87})},
    };
    for (const auto& c : refused) {
        // Refused bytes are no error: they decode as ordinary GBK text.
        EXPECT_EQ(platform::unescapedToUtf16(c.text), platform::toUtf16(c.text, platform::kCodePageGbk)) << c.name;
    }
    // The same bytes for "ö" (U+00F6) are taken.
    EXPECT_EQ(platform::unescapedToUtf16(bytes({'a', 0xFF, 0x81, 0x81, 0x90, 0x87, 'b'})), u"a\u00F6b");
}

}  // namespace
