// Host build: no windows exist.
#include "platform/windows_api.h"

namespace platform {

bool enumTopWindows(const std::function<bool(WindowHandle)>&) {
    // True, as for an enumeration that reached its end; visit is never called.
    return true;
}

bool enumChildWindows(WindowHandle, const std::function<bool(WindowHandle)>&) {
    return true;
}

bool isWindowVisible(WindowHandle) {
    return false;
}

std::string windowText(WindowHandle, size_t) {
    return {};
}

std::string windowClassName(WindowHandle, size_t) {
    return {};
}

unsigned windowThreadProcessId(WindowHandle, unsigned& processId) {
    // Written even here, so that a caller's variable does not keep an earlier process id.
    processId = 0;
    return 0;
}

WindowRect windowRect(WindowHandle) {
    // The default members make all four sides 0, an empty rectangle.
    return {};
}

WindowHandle findWindowByClass(const std::string&) {
    return 0;
}

std::string processModuleName(unsigned) {
    return {};
}

}  // namespace platform
