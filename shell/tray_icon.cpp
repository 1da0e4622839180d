/*
 * Keeps the icon's data apart from whether the shell accepted it, so that a refused or lost icon
 * can be added again from the same data.
 */
#include "shell/tray_icon.h"

#include <cwchar>

#include "platform/codepage.h"

bool TrayIcon::show(HWND window, UINT iconId, UINT callbackMessage, HICON icon, const std::string& tip) {
    remove();
    data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = iconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = callbackMessage;
    data.hIcon = icon;
    const std::wstring text = platform::widen(tip);
    // data was zeroed and the copy stops one short of the array, so an overlong tip is cut and
    // still ends in a null.
    wcsncpy(data.szTip, text.c_str(), std::size(data.szTip) - 1);
    return add();
}

bool TrayIcon::add() {
    if (!wanted()) return false;
    NOTIFYICONDATAW request = data;
    shown = notify(NIM_ADD, &request) != FALSE;
    return shown;
}

bool TrayIcon::addAgain() {
    shown = false;
    return add();
}

bool TrayIcon::retry() {
    return shown || add();
}

void TrayIcon::remove() {
    if (shown) {
        NOTIFYICONDATAW request = {};
        request.cbSize = sizeof(request);
        request.hWnd = data.hWnd;
        request.uID = data.uID;
        notify(NIM_DELETE, &request);
    }
    shown = false;
    // Cleared only after the delete, which needs the window and id; from here wanted() is false
    // and retry adds nothing.
    data = {};
}

int closeToTrayShowCommand(const TrayIcon& icon) {
    return icon.present() ? SW_HIDE : SW_MINIMIZE;
}

void onTrayIconEvent(HWND mainWindow, LPARAM lParam) {
    if (static_cast<UINT>(lParam) != WM_LBUTTONUP) return;
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(mainWindow);
}
