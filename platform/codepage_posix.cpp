// Host build: glibc iconv stands in for the Windows code-page tables. The host
// plays a Chinese-locale system, so the ANSI code page is 936.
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

// UTF-8 decoding as Windows does it: each invalid byte becomes U+FFFD.
std::u16string decodeUtf8(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = b & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!valid || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += static_cast<size_t>(extra) + 1;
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
    // Character by character so that one bad sequence costs one '?', as on Windows.
    std::string utf8;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        size_t len = (b >= 0x81 && b <= 0xFE && codePage != 1252 && i + 1 < text.size()) ? 2 : 1;
        if (conv.convert(text.data() + i, len, utf8)) {
            i += len;
        } else if (len == 2 && conv.convert(text.data() + i, 1, utf8)) {
            i += 1;
        } else {
            utf8.push_back('?');
            i += 1;
        }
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
        if (utf8.empty() || !conv.convert(utf8.data(), utf8.size(), out)) out.push_back('?');
    }
    return out;
}

}  // namespace platform
