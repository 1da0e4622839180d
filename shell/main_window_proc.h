// The window procedure put in front of the main window's own: the boot-script
// popup's plain menu items arrive here as WM_COMMAND ids 1 to 99.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Installs mainWindowProc, keeping the previous procedure in prevMainWndProc.
// The popup rebuilds that it starts reach the UI thread through postRebuild.
void hookMainWindowProc(HWND window, std::function<void()> postRebuild);
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void saveBootScriptChoice(const std::string& name);
