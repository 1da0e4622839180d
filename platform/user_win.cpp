#include "platform/user.h"

#include <windows.h>

#include "platform/codepage.h"

namespace platform {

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

}  // namespace platform
