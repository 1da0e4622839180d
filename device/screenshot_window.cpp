#include "device/screenshot_window.h"

void onScreenshotClicked(HWND) {}
