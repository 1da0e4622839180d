// "查看包名": the focused component of every ticked instance, one line each.
#pragma once

#include <windows.h>

// The instance list's popup item "查看当前包名": opens the window modally.
void onViewPackageMenu(HWND owner);
