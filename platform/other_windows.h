// Windows of other programs, as the window search reads them: thin wrappers
// of the Win32 window queries. The host build has no windows: every query
// finds nothing. Texts are GBK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using WindowHandle = std::intptr_t;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// EnumWindows / EnumChildWindows (all descendants); visit returns false to stop.
// Return the enumeration function's result.
bool enumTopWindows(const std::function<bool(WindowHandle)>& visit);
bool enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit);

bool isWindowVisible(WindowHandle window);
// The window's own text, read without sending it a message, so that a search
// never waits on the thread that owns the window.
std::string windowText(WindowHandle window, size_t maxUnits);
std::string windowClassName(WindowHandle window, size_t maxUnits);
// Thread id; processId receives the owning process (0 when not a window).
unsigned windowThreadProcessId(WindowHandle window, unsigned& processId);
WindowRect windowRect(WindowHandle window);
// FindWindowEx without parent, child or title; 0 when none.
WindowHandle findWindowByClass(const std::string& className);
// File name of the process's main module; "" on failure.
std::string processModuleName(unsigned processId);

}  // namespace platform
