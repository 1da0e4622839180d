#include "platform/system.h"

#include <windows.h>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {
namespace {

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

std::string readRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName) {
    UniqueKey key;
    if (RegOpenKeyExW(rootKey(root), widen(keyPath).c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return {};
    }
    const std::wstring name = widen(valueName);
    const wchar_t* namePtr = valueName.empty() ? nullptr : name.c_str();
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key.get(), namePtr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        LONG rc = RegQueryValueExW(key.get(), namePtr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (rc == ERROR_MORE_DATA) continue;  // the value grew between the two calls
        if (rc != ERROR_SUCCESS) return {};
        // The stored data need not end with a zero; the buffer has one to spare.
        buffer.resize(got / sizeof(wchar_t));
        buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
        return narrowPath(buffer);
    }
    return {};
}

std::string currentUserName() {
    constexpr DWORD kBufferSize = 50;
    wchar_t buffer[kBufferSize] = {};
    DWORD size = kBufferSize;
    if (!GetUserNameW(buffer, &size)) return {};
    // The W call counts characters; the limit holds for the GBK bytes, a
    // character that 936 lacks counted as the one '?' it always was.
    if (narrow(buffer).size() + 1 > kBufferSize) return {};
    return narrowPath(buffer);
}

std::uint64_t monotonicMs() {
    return GetTickCount64();
}

LocalDateTime localNow() {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform
