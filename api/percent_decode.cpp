/*
 * Turns percent-escaped text back into raw bytes in one left-to-right pass and changes the
 * character set, if asked, only once the bytes are complete.
 */
#include "api/percent_decode.h"

#include "core/text_utils.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -2;
}

}  // namespace

std::string percentDecode(const std::string& text, bool convert) {
    // Texts end at their first zero byte.
    const std::size_t n = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    std::string result;
    result.reserve(n);
    for (std::size_t i = 0; i < n;) {
        if (text[i] != '%' || i + 2 >= n) {
            result += text[i];
            ++i;
            continue;
        }
        // A bad digit shifts the value instead of ending the decode: "%4z" gives 16 * 4 - 2 = 62,
        // a '>'.
        int value = (16 * hexValue(text[i + 1]) + hexValue(text[i + 2])) & 0xFF;
        if (value != 0) result += static_cast<char>(value);
        i += 3;
    }
    return convert ? utf8ToGbk(result) : result;
}
