// Host build: no windows to post to and no screen.
#include "ui/mouse.h"

namespace platform {

void postMouseMessage(WindowHandle, const MouseMessage&) {}

WindowHandle desktopWindow() {
    return 0;
}

int primaryScreenWidth() {
    return 0;
}

}  // namespace platform
