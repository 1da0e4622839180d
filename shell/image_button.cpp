/*
 * Creates push buttons that paint nothing themselves and paints them when the parent gets
 * WM_DRAWITEM. The caption lives in the button window and is read back at each paint, while the
 * picture is passed in by the caller.
 */
#include "shell/image_button.h"

#include <string>

#include "platform/codepage.h"

HWND createImageButton(HWND parent, int id, const char* caption, int left, int top, int width, int height,
                       HFONT font) {
    HWND button = CreateWindowExW(0, L"BUTTON", platform::widen(caption).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_OWNERDRAW, left, top,
                                  width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
    // The button only borrows the font, so the caller must keep it alive as long as the button.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

void drawImageButton(const DRAWITEMSTRUCT& item, HICON icon, int pictureSize) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    // Picture and text move one pixel right and down together while the button is held.
    const int shift = pressed ? 1 : 0;
    const int width = rc.right - rc.left;
    // For a 70 wide button and a 30 picture this leaves (70 - 30) / 2 = 20 pixels on either side.
    DrawIconEx(dc, rc.left + (width - pictureSize) / 2 + shift, rc.top + 5 + shift, icon, pictureSize, pictureSize,
               0, nullptr, DI_NORMAL);

    wchar_t caption[64] = {};
    GetWindowTextW(item.hwndItem, caption, 64);
    RECT textRect = {rc.left + shift, rc.top + 5 + pictureSize + shift, rc.right + shift, rc.bottom - 2 + shift};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, caption, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}
