/*
 * Cuts marked pieces out of text, reads numbers leniently and converts between code pages. A
 * number that cannot be read gives 0 and a piece that is not found gives "", so callers get no
 * separate error. Code page conversion goes through a byte string of UTF-16LE units, which
 * multiByteToUtf16 builds and utf16ToMultiByte takes apart again.
 */
#include "core/text_utils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace {

std::string replaceQuoteMarker(std::string marker) {
    const std::string from = kQuoteMarker;
    // The search resumes one byte on, just behind the inserted quote.
    for (size_t p = marker.find(from); p != std::string::npos; p = marker.find(from, p + 1)) {
        marker.replace(p, from.size(), "\"");
    }
    return marker;
}

}  // namespace

std::string textBetween(const std::string& text, const std::string& left, const std::string& right) {
    const std::string l = replaceQuoteMarker(left);
    const std::string r = replaceQuoteMarker(right);
    if (l.empty() || r.empty()) return {};
    size_t p = text.find(l);
    if (p == std::string::npos) return {};
    size_t s = p + l.size();
    // Starting behind left lets both markers be the same: "'" and "'" in "a'b'c" give "b".
    size_t q = text.find(r, s);
    if (q == std::string::npos) return {};
    return text.substr(s, q - s);
}

// Takes the markers literally, without the kQuoteMarker replacement of textBetween. "[a][b]" with
// "[" and "]" appends "a" and "b"; a left without a right behind it ends the scan.
std::string allTextsBetween(const std::string& text, std::vector<std::string>& list, const std::string& left,
                            const std::string& right) {
    if (left.empty() || right.empty()) return text;  // an empty marker would never advance the scan
    size_t start = 0;
    for (;;) {
        size_t p = text.find(left, start);
        if (p == std::string::npos) break;
        size_t s = p + left.size();
        size_t q = text.find(right, s);
        if (q == std::string::npos) break;
        list.push_back(text.substr(s, q - s));
        start = q + right.size();
    }
    return text;
}

std::string untilZero(std::string bytes) {
    // c_str() ends in a zero byte, so strlen finds one even in text without any, and the resize
    // never lengthens it.
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

double leadingNumber(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return 0;
    // Only sign, digits and one point reach strtod: no exponent, hex or "inf".
    size_t i = begin;
    if (text[i] == '+' || text[i] == '-') ++i;
    const size_t firstDigit = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool digits = i > firstDigit;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        // Digits on one side of the point are enough: "-.5" and "5." are numbers, "-." is not.
        digits = digits || i > fraction;
    }
    if (!digits) return 0;
    return std::strtod(text.substr(begin, i - begin).c_str(), nullptr);
}

int leadingInteger(const std::string& text) {
    const double value = leadingNumber(text);
    // The range is tested before the cast, because casting a double that does not fit int is
    // undefined. "3000000000" gives 2147483647, "-2.7" gives -2.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

bool isDecimalText(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string lowered(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (platform::isGbkLeadByte(c)) {
            ++i;  // the second byte of a GBK character may look like a letter
        } else if (c >= 'A' && c <= 'Z') {
            text[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string trimmedBlanks(const std::string& text) {
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    // A non-blank exists at b, so the backward search succeeds and the length is at least 1.
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

std::string utf8ToGbk(const std::string& text) {
    return utf16ToMultiByte(multiByteToUtf16(text), platform::kCodePageGbk);
}

std::string multiByteToUtf16(const std::string& text, unsigned codePage) {
    std::u16string wide = platform::toUtf16(text, codePage);
    std::string bytes;
    bytes.reserve(wide.size() * 2 + 2);
    // Low byte first: the unit 0x4E2D is stored as 2D 4E.
    for (char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

std::string utf16ToMultiByte(const std::string& wide, unsigned codePage) {
    std::u16string units;
    units.reserve(wide.size() / 2);
    // An odd byte at the end is left out. The casts to unsigned char keep bytes from 0x80 up from
    // spilling sign bits into the other half.
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                              (static_cast<unsigned char>(wide[i + 1]) << 8)));
    }
    return platform::fromUtf16(units, codePage);
}
