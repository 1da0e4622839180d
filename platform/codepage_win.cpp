/*
 * Converts strings between byte code pages and UTF-16 through the Win32 conversion calls. toUtf16
 * and fromUtf16 each ask for the needed size first, then convert into a buffer of that size. The
 * std::wstring helpers rest on wchar_t being 16 bits on Windows, which lets its units be copied or
 * reinterpreted as char16_t one for one.
 */
#include "platform/codepage.h"

#include <windows.h>

namespace platform {

std::u16string toUtf16(std::string_view text, unsigned codePage) {
    std::string source(text);  // zero-terminated copy for the -1 length
    int n = MultiByteToWideChar(codePage, 0, source.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring buffer(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, source.c_str(), -1, buffer.data(), n);
    // The -1 length makes n count the terminator too: "abc" gives 4, cut to 3 here. Text after an
    // embedded zero is dropped.
    buffer.resize(wcslen(buffer.c_str()));
    return std::u16string(buffer.begin(), buffer.end());
}

std::string fromUtf16(std::u16string_view wide, unsigned codePage) {
    std::wstring source(wide.begin(), wide.end());
    int n = WideCharToMultiByte(codePage, 0, source.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string buffer(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, source.c_str(), -1, buffer.data(), n, nullptr, nullptr);
    buffer.resize(strlen(buffer.c_str()));
    return buffer;
}

std::wstring widen(std::string_view gbk) {
    std::u16string wide = unescapedToUtf16(gbk);
    return std::wstring(wide.begin(), wide.end());
}

std::string narrow(std::wstring_view wide) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()),
                     kCodePageGbk);
}

std::string narrowPath(std::wstring_view wide) {
    return escapedFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace platform
