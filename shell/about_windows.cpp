#include "shell/about_windows.h"

void onAboutInstructionsMenu(HWND) {}

void onAboutRunPlanMenu(HWND) {}

void onAboutMenu(HWND) {}

void onJoinUsMenu(HWND) {}
