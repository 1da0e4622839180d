#include "automation/adb_batch_window.h"

void onAdbBatchClicked(HWND) {}
