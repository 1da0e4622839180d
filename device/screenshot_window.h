// "截图助手": cuts an image template out of a running instance's screen and
// saves it under "\imageTmp\".
#pragma once

#include <windows.h>

// The main window's button "截图助手": opens the window modally.
void onScreenshotClicked(HWND owner);
