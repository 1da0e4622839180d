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

// The first byte of a two-byte character of code page 936. 0xFF is none: it
// stands alone (U+F8F5), and it starts the escapes below.
inline bool isGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
// The second byte of a two-byte character; "\\" and "|" are among them, a
// double quote, "/" and ":" are not.
inline bool isGbkTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Result has no terminator; callers that need one append it.
std::u16string toUtf16(std::string_view text, unsigned codePage);
std::string fromUtf16(std::u16string_view wide, unsigned codePage);

// Paths and names that the system gives must reach it again unchanged, also
// when they hold a character that code page 936 lacks ("Jörg", a Korean name).
// escapedFromUtf16 gives what fromUtf16 with 936 gives, except that such a
// character (each UTF-16 unit of it) becomes an escape that no GBK text holds:
// the byte 0xFF, then two byte pairs of 0x81-0x90 carrying the unit four bits a
// byte. A GBK-aware scanner reads the pairs as two whole characters, and a byte
// search finds no ASCII in them, so no scanner splits an escape or takes a "\"
// after it into it. unescapedToUtf16 is toUtf16 with 936 that decodes such
// escapes; it takes one only when it stands for a non-ASCII character that 936
// lacks, so that an outside text can never slip '"', '&' or '\' into a command
// line through an escape. Both end at the first zero, as the others do.
std::string escapedFromUtf16(std::u16string_view wide);
std::u16string unescapedToUtf16(std::string_view gbk);

#ifdef _WIN32
// The Win32 boundary: system texts are GBK whatever the ANSI code page is.
// widen decodes the escapes of narrowPath.
std::wstring widen(std::string_view gbk);
// For texts: a character that 936 lacks becomes '?'.
std::string narrow(std::wstring_view wide);
// For every path or name that the system gives (folders, file names, the user
// name): lossless, and the same bytes as narrow when 936 has every character.
std::string narrowPath(std::wstring_view wide);
#endif

}  // namespace platform
