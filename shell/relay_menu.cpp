#include "shell/relay_menu.h"

void onRelayConfigMenu(HWND) {}

void onRelayOnMenu(MainWindow&) {}

void onRelayOffMenu(MainWindow&) {}

void onRelayHeartbeatTimer(MainWindow&) {}
