#include "ui/modal_window.h"

#include "platform/codepage.h"
#include "ui/window_table.h"

namespace ui {
namespace {

constexpr const wchar_t* kClassName = L"MnqToolWindow";
constexpr int kWindowLeft = 50;
constexpr int kWindowTop = 50;

}  // namespace

ModalWindow::~ModalWindow() {
    if (window) DestroyWindow(window);
}

void ModalWindow::run(HWND owner, const char* caption, int width, int height) {
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = windowProcedure<ModalWindow>;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    if (window || !registered) return;
    controlFont.reset(makeFont("宋体", 9));
    ownerWindow = owner;
    ended = false;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    if (!CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, platform::widen(caption).c_str(), style, kWindowLeft, kWindowTop,
                         width, height, owner, nullptr, GetModuleHandleW(nullptr), this))
        return;
    calls->attach(window, kMsgRunPostedCalls);
    onCreate();
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG message;
    while (!ended) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is ending: the loop above ours must see the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (window && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (window) {
        if (owner) EnableWindow(owner, TRUE);
        DestroyWindow(window);
    }
    if (owner) SetActiveWindow(owner);
}

void ModalWindow::close() {
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
}

LRESULT ModalWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            window = hwnd;
            break;
        case kMsgRunPostedCalls:
            calls->runPending();
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            onNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_CLOSE:
            if (!onCloseQuery()) return 0;
            // The owner first: Wine re-enables it seconds late when the
            // modal window goes before it.
            if (ownerWindow) EnableWindow(ownerWindow, TRUE);
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            calls->detach();
            ended = true;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window = nullptr;
            return 0;
        default:
            break;
    }
    LRESULT result = 0;
    if (onMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ui
