// The run-plan windows: "运行计划" binds instances to the plan of the selected
// product, "定时器配置" sets the run time and the loop of timed mode.
#pragma once

#include <windows.h>

// Menu "绑定模拟器" and "配置定时计划": each opens its window modally.
void onBindInstancesMenu(HWND owner);
void onTimerConfigMenu(HWND owner);
