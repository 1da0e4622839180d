// The popup "开机执行脚本" under "脚本配置": one item per script, the auto-run
// script checked. Rebuilt on the UI thread only, so rebuilds never overlap.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Waits 50 ms, then rebuilds: at once on the window's own thread, otherwise
// through postRebuild, which has the window's UI thread rebuild it.
void buildBootScriptMenu(HWND mainWindow, const std::function<void()>& postRebuild);
// The rebuild itself; UI thread only.
void rebuildBootScriptMenu(HWND mainWindow);

HMENU getMenuBar(HWND window);
HMENU getSubMenuAt(HMENU menu, int position);
bool removeMenuItemAt(HMENU menu, int position);
// kind 0 plain, 1 grayed, 2 checked, 3 popup (made here, returned in popupOut),
// anything else a separator.
bool appendMenuItem(HMENU menu, const std::string& caption, int kind, HMENU* popupOut, int commandId);
