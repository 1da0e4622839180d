// The main window's icon in the notification area. The icon is taken away
// when its owner goes.
#pragma once

#include <windows.h>

#include <string>

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The icon's events arrive at owner as callbackMessage, lParam the mouse message.
    bool show(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip);
    void remove();

private:
    HWND owner = nullptr;
    UINT id = 0;
};

// The callback message of the icon: a left click brings the window back.
void onTrayIconEvent(HWND mainWindow, LPARAM lParam);
