// "批量安装APK": installs the dropped APK files on the ticked running
// instances, files outer and instances inner, on a thread of its own.
#pragma once

#include <windows.h>

// The main window's button "批量安装": opens the window modally.
void onInstallApkClicked(HWND owner);
