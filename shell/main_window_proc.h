// The window procedure put in front of the main window's own: the boot-script
// popup's plain menu items arrive here as WM_COMMAND ids 1 to 99.
#pragma once

#include <windows.h>

#include <string>

// Installs mainWindowProc, keeping the previous procedure in prevMainWndProc.
void hookMainWindowProc(HWND window);
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void saveBootScriptChoice(const std::string& name);
