// The relay settings window "配置映射服务器": stores an address and a port as
// typed. The relay client itself never reads them. Windows build only.
#pragma once

#include <windows.h>

// Opens the window modally over owner; returns when it is closed.
void showRelayConfigWindow(HWND owner);
