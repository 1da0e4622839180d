#include "device/apk_install_window.h"

void onInstallApkClicked(HWND) {}
