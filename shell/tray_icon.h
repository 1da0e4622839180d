// The main window's icon in the notification area. The icon is taken away
// when its owner goes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

// The notification area's one call (Shell_NotifyIconW); tests give a fake.
using NotifyIconCall = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);

class TrayIcon {
public:
    explicit TrayIcon(NotifyIconCall call = Shell_NotifyIconW) : notify(call) {}
    ~TrayIcon() { remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The icon's events arrive at owner as callbackMessage, lParam the mouse
    // message. Kept until remove, so that a failed add can be tried again and
    // a lost icon added again; true when the icon is there now.
    bool show(HWND owner, UINT id, UINT callbackMessage, HICON icon, const std::string& tip);
    // The shell has lost every icon ("TaskbarCreated": Explorer started again).
    bool addAgain();
    // An add that failed, tried again; true when the icon is there now.
    bool retry();
    void remove();

    bool present() const { return shown; }
    bool wanted() const { return data.hWnd != nullptr; }

private:
    bool add();

    NotifyIconCall notify;
    NOTIFYICONDATAW data = {};  // what show was given; hWnd null: none wanted
    bool shown = false;
};

// The close question's Yes: hidden only while the icon can bring the window
// back, else minimised. A ShowWindow command.
int closeToTrayShowCommand(const TrayIcon& icon);

// The callback message of the icon: a left click brings the window back.
void onTrayIconEvent(HWND mainWindow, LPARAM lParam);
