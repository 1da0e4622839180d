// "ADB批处理": runs one ADB batch script on the ticked running instances at
// once, a runner thread per instance, with each row's progress in the list.
#pragma once

#include <windows.h>

// The main window's button "ADB批处理": opens the window modally; returns
// when it is closed (the runners go on).
void onAdbBatchClicked(HWND owner);
