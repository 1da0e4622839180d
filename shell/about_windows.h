// The four information windows under "更多...".
#pragma once

#include <windows.h>

void onAboutInstructionsMenu(HWND owner);
void onAboutRunPlanMenu(HWND owner);
void onAboutMenu(HWND owner);
void onJoinUsMenu(HWND owner);
