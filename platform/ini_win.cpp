#include "platform/ini.h"

#include <windows.h>

#include "platform/codepage.h"

namespace platform {
namespace {

// The profile functions store a file without a byte-order mark in the ANSI code
// page. Going through that same code page both ways hands our GBK bytes to the
// file unchanged, whatever the ANSI code page is, while the path (which may hold
// Chinese) goes through 936 like every other path.
std::wstring viaAnsi(const std::string& bytes) {
    std::u16string w = toUtf16(bytes, kCodePageAnsi);
    return std::wstring(w.begin(), w.end());
}

std::string fromAnsi(const std::wstring& wide) {
    return fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()),
                     kCodePageAnsi);
}

}  // namespace

std::string readIniValue(const std::string& path, const std::string& section, const std::string& key) {
    return readIniValueOr(path, section, key, {});
}

std::string readIniValueOr(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& fallback) {
    const std::wstring fallbackWide = viaAnsi(fallback);
    std::wstring buffer(4096, L'\0');
    for (;;) {
        DWORD n = GetPrivateProfileStringW(viaAnsi(section).c_str(), viaAnsi(key).c_str(), fallbackWide.c_str(),
                                           buffer.data(), static_cast<DWORD>(buffer.size()), widen(path).c_str());
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            buffer.resize(n);
            return fromAnsi(buffer);
        }
        buffer.resize(buffer.size() * 4);
    }
}

bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    return WritePrivateProfileStringW(viaAnsi(section).c_str(), viaAnsi(key).c_str(), viaAnsi(value).c_str(),
                                      widen(path).c_str()) != 0;
}

}  // namespace platform
