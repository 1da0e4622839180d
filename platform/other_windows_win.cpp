#include "platform/other_windows.h"

#include <windows.h>
#include <tlhelp32.h>

#include <exception>
#include <vector>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {
namespace {

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

struct WindowVisit {
    const std::function<bool(WindowHandle)>& visit;
    std::exception_ptr fault;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM param) {
    auto& each = *reinterpret_cast<WindowVisit*>(param);
    // A throw must not unwind through the enumeration: it ends it, and the
    // caller gets the exception once the system has returned.
    try {
        return each.visit(reinterpret_cast<WindowHandle>(window)) ? TRUE : FALSE;
    } catch (...) {
        each.fault = std::current_exception();
        return FALSE;
    }
}

bool finishVisit(BOOL completed, const WindowVisit& each) {
    if (each.fault) std::rethrow_exception(each.fault);
    return completed != 0;
}

}  // namespace

bool enumTopWindows(const std::function<bool(WindowHandle)>& visit) {
    WindowVisit each{visit, nullptr};
    return finishVisit(EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&each)), each);
}

bool enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit) {
    WindowVisit each{visit, nullptr};
    return finishVisit(EnumChildWindows(toHwnd(parent), visitWindow, reinterpret_cast<LPARAM>(&each)), each);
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
