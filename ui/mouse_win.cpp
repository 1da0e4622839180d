#include "ui/mouse.h"

#include <windows.h>

namespace ui {

static_assert(kMouseKeyLeft == MK_LBUTTON && kMouseKeyRight == MK_RBUTTON && kMouseKeyMiddle == MK_MBUTTON);

namespace {

UINT messageOf(MouseMessageKind kind) {
    switch (kind) {
        case MouseMessageKind::Move: return WM_MOUSEMOVE;
        case MouseMessageKind::LeftDown: return WM_LBUTTONDOWN;
        case MouseMessageKind::LeftUp: return WM_LBUTTONUP;
        case MouseMessageKind::LeftDoubleClick: return WM_LBUTTONDBLCLK;
        case MouseMessageKind::RightDown: return WM_RBUTTONDOWN;
        case MouseMessageKind::RightUp: return WM_RBUTTONUP;
        case MouseMessageKind::RightDoubleClick: return WM_RBUTTONDBLCLK;
        case MouseMessageKind::MiddleDown: return WM_MBUTTONDOWN;
        case MouseMessageKind::MiddleUp: return WM_MBUTTONUP;
        case MouseMessageKind::MiddleDoubleClick: return WM_MBUTTONDBLCLK;
        case MouseMessageKind::Wheel: return WM_MOUSEWHEEL;
        case MouseMessageKind::ContextMenu: return WM_CONTEXTMENU;
    }
    return WM_NULL;
}

// Each coordinate as a signed 16-bit value, so that points above or left of the client area survive.
LPARAM packPoint(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

}  // namespace

void postMouseMessage(platform::WindowHandle window, const MouseMessage& message) {
    HWND target = reinterpret_cast<HWND>(window);
    POINT point{message.x, message.y};
    WPARAM wParam = message.keys;
    if (message.kind == MouseMessageKind::Wheel || message.kind == MouseMessageKind::ContextMenu)
        ClientToScreen(target, &point);
    if (message.kind == MouseMessageKind::Wheel)
        wParam = MAKEWPARAM(static_cast<WORD>(message.keys), static_cast<WORD>(static_cast<short>(message.wheelDelta)));
    if (message.kind == MouseMessageKind::ContextMenu) wParam = reinterpret_cast<WPARAM>(target);
    PostMessageW(target, messageOf(message.kind), wParam, packPoint(point.x, point.y));
}

platform::WindowHandle desktopWindow() {
    return reinterpret_cast<platform::WindowHandle>(GetDesktopWindow());
}

int primaryScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}

}  // namespace ui
