// The relay items under "网络配置": the settings window, switching the relay
// on and off, and the main window's heartbeat timer.
#pragma once

#include <windows.h>

class MainWindow;

void onRelayConfigMenu(HWND owner);
void onRelayOnMenu(MainWindow& window);
void onRelayOffMenu(MainWindow& window);
// WM_TIMER of kRelayHeartbeatTimerId.
void onRelayHeartbeatTimer(MainWindow& window);
