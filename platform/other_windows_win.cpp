#include "platform/other_windows.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {
namespace {

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

BOOL CALLBACK visitWindow(HWND window, LPARAM param) {
    auto& visit = *reinterpret_cast<const std::function<bool(WindowHandle)>*>(param);
    return visit(reinterpret_cast<WindowHandle>(window)) ? TRUE : FALSE;
}

}  // namespace

bool enumTopWindows(const std::function<bool(WindowHandle)>& visit) {
    return EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&visit)) != 0;
}

bool enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit) {
    return EnumChildWindows(toHwnd(parent), visitWindow, reinterpret_cast<LPARAM>(&visit)) != 0;
}

bool isWindowVisible(WindowHandle window) {
    return IsWindowVisible(toHwnd(window)) != 0;
}

std::string windowText(WindowHandle window, size_t maxUnits) {
    std::vector<wchar_t> buffer(maxUnits + 1, L'\0');
    int n = InternalGetWindowText(toHwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    return narrow(std::wstring_view(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0));
}

std::string windowClassName(WindowHandle window, size_t maxUnits) {
    std::vector<wchar_t> buffer(maxUnits + 1, L'\0');
    int n = GetClassNameW(toHwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    return narrow(std::wstring_view(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0));
}

unsigned windowThreadProcessId(WindowHandle window, unsigned& processId) {
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(toHwnd(window), &pid);
    processId = pid;
    return tid;
}

WindowRect windowRect(WindowHandle window) {
    RECT rc = {};
    GetWindowRect(toHwnd(window), &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

WindowHandle findWindowByClass(const std::string& className) {
    return reinterpret_cast<WindowHandle>(FindWindowExW(nullptr, nullptr, widen(className).c_str(), nullptr));
}

std::string processModuleName(unsigned processId) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot.valid()) return {};
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    if (!Module32FirstW(snapshot.get(), &entry)) return {};
    return narrow(entry.szModule);
}

}  // namespace platform
