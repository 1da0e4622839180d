// Mouse messages posted to other programs' windows, and the primary screen's
// size. Posting never waits for the target. The host build has no windows:
// nothing is posted and the screen is 0 wide.
#pragma once

#include "platform/other_windows.h"

namespace ui {

enum class MouseMessageKind {
    Move,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    MiddleDown,
    MiddleUp,
    MiddleDoubleClick,
    Wheel,        // point in screen coordinates, keys and wheel delta in wParam
    ContextMenu,  // point in screen coordinates, the window's handle in wParam
};

// The key-state bits of wParam, as the system defines them.
inline constexpr unsigned kMouseKeyLeft = 0x0001;
inline constexpr unsigned kMouseKeyRight = 0x0002;
inline constexpr unsigned kMouseKeyMiddle = 0x0010;

struct MouseMessage {
    MouseMessageKind kind = MouseMessageKind::Move;
    unsigned keys = 0;
    int wheelDelta = 0;
    // In the window's client coordinates; converted where the message wants the screen's.
    int x = 0;
    int y = 0;

    bool operator==(const MouseMessage&) const = default;
};

// Posts the message; a failed post goes unnoticed, as with any posted input.
void postMouseMessage(platform::WindowHandle window, const MouseMessage& message);
platform::WindowHandle desktopWindow();
int primaryScreenWidth();

}  // namespace ui
