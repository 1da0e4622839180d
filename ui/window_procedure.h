// The window procedure of our own window classes: the object passed as
// CreateWindowEx's last argument is stored on WM_NCCREATE and handles every
// message from then on, until it clears the window's GWLP_USERDATA.
// Windows build only.
#pragma once

#include <windows.h>

namespace ui {

// What a message gets when its handler threw: the default handling, but a
// close request is refused, or a window whose handler failed would go without
// the clean-up its own handler does (its owner left disabled, say).
inline LRESULT resultAfterFault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Window has LRESULT handleMessage(HWND, UINT, WPARAM, LPARAM), reachable
// from here (a friend will do).
template <typename Window>
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        void* self = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through the system's frames: under Wine the
    // exception leaves DispatchMessage in the middle of a message loop.
    try {
        return self->handleMessage(window, message, wParam, lParam);
    } catch (...) {
        return resultAfterFault(window, message, wParam, lParam);
    }
}

}  // namespace ui
