// Code-page conversion between byte texts and UTF-16, with the semantics of
// MultiByteToWideChar/WideCharToMultiByte called with no flags and a source
// length of -1: the input ends at its first zero unit, and invalid or unmappable
// characters are replaced, never reported.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kCodePageAnsi = 0;
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageUtf8 = 65001;

// Result has no terminator; callers that need one append it.
std::u16string toUtf16(std::string_view text, unsigned codePage);
std::string fromUtf16(std::u16string_view wide, unsigned codePage);

#ifdef _WIN32
// The Win32 boundary: system texts are GBK whatever the ANSI code page is.
std::wstring widen(std::string_view gbk);
std::string narrow(std::wstring_view wide);
#endif

}  // namespace platform
