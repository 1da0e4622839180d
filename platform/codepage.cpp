// Escapes for the characters that code page 936 lacks; portable, on both builds.
#include "platform/codepage.h"

namespace platform {
namespace {

constexpr char kEscape = '\xFF';
constexpr unsigned char kNibbleBase = 0x81;
constexpr size_t kEscapeSize = 5;

std::string_view untilZero(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

std::u16string_view untilZero(std::u16string_view s) {
    return s.substr(0, s.find(u'\0'));
}

// True when 936 gives the unit back from its bytes: no best fit, no '?'. U+F8F5
// counts as lacking, as its byte 0xFF would start an escape.
bool gbkHolds(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;
    const std::u16string one(1, unit);
    const std::string bytes = fromUtf16(one, kCodePageGbk);
    return bytes.find(kEscape) == std::string::npos && toUtf16(bytes, kCodePageGbk) == one;
}

void appendEscape(std::string& out, char16_t unit) {
    out.push_back(kEscape);
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(static_cast<char>(kNibbleBase + ((unit >> shift) & 0xF)));
    }
}

// The unit of the escape at the start of text, if it is one we take.
bool readEscape(std::string_view text, char16_t& unit) {
    if (text.size() < kEscapeSize || text[0] != kEscape) return false;
    unsigned value = 0;
    for (size_t k = 1; k < kEscapeSize; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        if (b < kNibbleBase || b > kNibbleBase + 0xF) return false;
        value = (value << 4) | (b - kNibbleBase);
    }
    unit = static_cast<char16_t>(value);
    return unit >= 0x80 && !gbkHolds(unit);
}

}  // namespace

std::string escapedFromUtf16(std::u16string_view wide) {
    wide = untilZero(wide);
    std::string plain = fromUtf16(wide, kCodePageGbk);
    if (plain.find(kEscape) == std::string::npos && toUtf16(plain, kCodePageGbk) == wide) return plain;
    std::string out;
    for (char16_t unit : wide) {
        if (gbkHolds(unit)) {
            out += fromUtf16(std::u16string_view(&unit, 1), kCodePageGbk);
        } else {
            appendEscape(out, unit);
        }
    }
    return out;
}

std::u16string unescapedToUtf16(std::string_view gbk) {
    gbk = untilZero(gbk);
    if (gbk.find(kEscape) == std::string_view::npos) return toUtf16(gbk, kCodePageGbk);
    // Escapes count only where a character starts: Windows reads a lead byte and
    // whatever byte follows as one character, and so does this walk.
    std::u16string out;
    size_t from = 0;
    size_t i = 0;
    while (i < gbk.size()) {
        const unsigned char b = static_cast<unsigned char>(gbk[i]);
        char16_t unit = 0;
        if (readEscape(gbk.substr(i), unit)) {
            out += toUtf16(gbk.substr(from, i - from), kCodePageGbk);
            out.push_back(unit);
            i += kEscapeSize;
            from = i;
        } else {
            i += isGbkLeadByte(b) ? 2 : 1;
        }
    }
    out += toUtf16(gbk.substr(from), kCodePageGbk);
    return out;
}

}  // namespace platform
