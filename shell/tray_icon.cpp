/*
 * Adds and deletes one notification icon and answers its clicks; a non-null owner marks the icon
 * as present, and owner with id is how the shell finds it again.
 */
#include "shell/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

#include "platform/codepage.h"

bool TrayIcon::show(HWND window, UINT iconId, UINT callbackMessage, HICON icon, const std::string& tip) {
    // An icon still shown must go first, since its owner and id are overwritten below.
    remove();
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = iconId;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = callbackMessage;
    data.hIcon = icon;
    const std::wstring text = platform::widen(tip);
    // Copies one character less than szTip holds; the zeroed struct ends a longer tip.
    wcsncpy(data.szTip, text.c_str(), std::size(data.szTip) - 1);
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
    // Set only after a successful add, so remove() does nothing after a failed one.
    owner = window;
    id = iconId;
    return true;
}

void TrayIcon::remove() {
    if (!owner) return;
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = id;
    Shell_NotifyIconW(NIM_DELETE, &data);
    owner = nullptr;
}

void onTrayIconEvent(HWND mainWindow, LPARAM lParam) {
    if (static_cast<UINT>(lParam) != WM_LBUTTONUP) return;
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(mainWindow);
}
