// Host build: no windows to post to and no screen.
#include "ui/mouse.h"

namespace ui {

void postMouseMessage(platform::WindowHandle, const MouseMessage&) {}

platform::WindowHandle desktopWindow() {
    return 0;
}

int primaryScreenWidth() {
    return 0;
}

}  // namespace ui
