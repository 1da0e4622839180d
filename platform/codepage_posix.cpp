// Host build: glibc iconv stands in for the Windows code-page tables. The host
// plays a Chinese-locale system, so the ANSI code page is 936. Bad sequences are
// replaced as Wine 8 replaces them (every one- to four-byte UTF-8 sequence of
// the tricky bytes, and every GBK pair, compared). Two table differences remain,
// both '?' here: 936's user-defined area, which Windows maps to U+E000-U+E864,
// and WideCharToMultiByte's best fit (U+00C0 to the bytes of U+00E0, say).
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

const char* iconvName(unsigned codePage) {
    switch (codePage) {
        case kCodePageAnsi:
        case kCodePageGbk: return "CP936";
        case kCodePageUtf8: return "UTF-8";
        case 1252: return "CP1252";
        default: return nullptr;
    }
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    // Converts one piece; false when iconv rejects it.
    bool convert(const char* in, size_t inLen, std::string& out) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in);
        size_t left = inLen;
        std::string piece;
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof(buffer);
            size_t r = iconv(cd, &src, &left, &dst, &room);
            piece.append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        out += piece;
        return true;
    }

private:
    iconv_t cd;
};

void appendUtf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// How many continuation bytes a lead byte announces; 0 for a byte that starts
// no sequence (a continuation byte, C0, C1, F5-FF).
int continuationCount(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// UTF-8 decoding as MultiByteToWideChar does it under Wine 8 with a length of
// -1 (the terminator belongs to the input). Each bad sequence gives one U+FFFD:
// it ends before the first byte that is no continuation byte; an overlong form
// or a surrogate is seen at the first continuation byte, which it keeps, a
// value beyond U+10FFFF at the second of four, which it leaves; and a sequence
// that would run past the terminator swallows the rest of the text.
std::u16string decodeUtf8(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        const int need = continuationCount(lead);
        if (need == 0) {
            out.push_back(0xFFFD);
            continue;
        }
        if (i + static_cast<size_t>(need) > s.size() + 1) {
            out.push_back(0xFFFD);
            break;
        }
        char32_t c = lead & (0x3F >> need);
        bool valid = true;
        for (int k = 0; k < need && valid; ++k) {
            const unsigned char t = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
            if ((t & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            const char32_t next = (c << 6) | (t & 0x3F);
            if (need == 3 && k == 1 && next >= (0x110000 >> 6)) {
                valid = false;
                break;
            }
            c = next;
            ++i;
            if (k == 0 && need == 3 && c < (0x10000 >> 12)) valid = false;
            if (k == 0 && need == 2 && (c < (0x800 >> 6) || (c >= (0xD800 >> 6) && c <= (0xDFFF >> 6)))) {
                valid = false;
            }
        }
        if (valid) {
            appendUtf16(out, c);
        } else {
            out.push_back(0xFFFD);
        }
    }
    return out;
}

std::string encodeUtf8(std::u16string_view w) {
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = w[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Single bytes that Windows maps and iconv does not: 0xFF of code page 936
// (U+F8F5), and the five bytes that code page 1252 leaves undefined, which
// Windows passes through as the C1 controls of the same number.
bool isUndefinedIn1252(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

std::string windowsOnlyChar(unsigned char b, unsigned codePage) {
    if (codePage == 1252 && isUndefinedIn1252(b)) return encodeUtf8(std::u16string(1, b));
    if (codePage != 1252 && b == 0xFF) return encodeUtf8(u"\uF8F5");
    return "?";
}

std::string windowsOnlyBytes(char16_t unit, unsigned codePage) {
    if (codePage == 1252 && isUndefinedIn1252(unit)) return std::string(1, static_cast<char>(unit));
    if (codePage != 1252 && unit == 0xF8F5) return "\xFF";
    return "?";
}

std::string_view untilZero(std::string_view s) {
    size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

std::u16string_view untilZero(std::u16string_view s) {
    size_t z = s.find(u'\0');
    return z == std::u16string_view::npos ? s : s.substr(0, z);
}

}  // namespace

std::u16string toUtf16(std::string_view text, unsigned codePage) {
    text = untilZero(text);
    if (codePage == kCodePageUtf8) return decodeUtf8(text);
    const char* name = iconvName(codePage);
    if (!name) return {};
    Converter conv("UTF-8", name);
    if (!conv.ok()) return {};
    // Character by character so that one bad sequence costs one '?', as on
    // Windows, which reads a lead byte and whatever byte follows as one character.
    const bool gbk = codePage != 1252;
    std::string utf8;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const size_t len = gbk && isGbkLeadByte(b) ? 2 : 1;
        if (i + len > text.size()) {
            utf8.push_back('?');
            break;
        }
        if (!conv.convert(text.data() + i, len, utf8)) utf8 += windowsOnlyChar(b, codePage);
        i += len;
    }
    return decodeUtf8(utf8);
}

std::string fromUtf16(std::u16string_view wide, unsigned codePage) {
    wide = untilZero(wide);
    if (codePage == kCodePageUtf8) return encodeUtf8(wide);
    const char* name = iconvName(codePage);
    if (!name) return {};
    Converter conv(name, "UTF-8");
    if (!conv.ok()) return {};
    // Unit by unit: the code pages we serve have no characters outside the BMP,
    // so each half of a surrogate pair becomes its own '?', as Windows does.
    std::string out;
    for (char16_t unit : wide) {
        std::string utf8 = (unit >= 0xD800 && unit <= 0xDFFF) ? std::string() : encodeUtf8({&unit, 1});
        if (!utf8.empty() && conv.convert(utf8.data(), utf8.size(), out)) continue;
        out += windowsOnlyBytes(unit, codePage);
    }
    return out;
}

}  // namespace platform
