#include "device/package_window.h"

void onViewPackageMenu(HWND) {}
