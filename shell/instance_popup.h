// The popup "模拟器右键菜单" over the instance list. UI thread.
#pragma once

#include <windows.h>

#include "shell/instance_list_view.h"

// Enables the items that have rows to work on, then tracks the popup at the
// cursor; its commands reach owner as WM_COMMAND.
void showInstancePopup(HWND owner, HMENU popup, const InstanceListView& view);
