// qt_lookalike_window.exe TITLE: a top-level window of the emulator's window
// class that is no emulator: under it a child of the same class with another
// title, and a child titled like the emulator's title widget but of another
// class, which moves the window by a posted release point as that widget
// does. Arranging the emulators must leave this window where it is.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

LRESULT CALLBACK lookalikeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP && GetParent(window)) {
        HWND top = GetAncestor(window, GA_ROOT);
        RECT r{};
        GetWindowRect(top, &r);
        SetWindowPos(top, nullptr, r.left + static_cast<short>(LOWORD(lParam)), r.top + static_cast<short>(HIWORD(lParam)),
                     0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return 0;
    }
    if (message == WM_DESTROY && !GetParent(window)) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerClass(const wchar_t* name, int colour) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = lookalikeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) return 2;
    const std::wstring title = argv[1];
    LocalFree(argv);
    // Grey shades, so that screenshots tell it from the emulator windows.
    if (!registerClass(L"Qt5QWindowIcon", COLOR_BTNFACE) || !registerClass(L"QtLookalikeWidget", COLOR_BTNSHADOW)) return 1;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND top = CreateWindowExW(0, L"Qt5QWindowIcon", title.c_str(), WS_POPUP | WS_VISIBLE | WS_BORDER, 700, 500, 400,
                               300, nullptr, nullptr, instance, nullptr);
    if (!top) return 1;
    CreateWindowExW(0, L"Qt5QWindowIcon", L"toolbarWindow", WS_CHILD | WS_VISIBLE, 0, 0, 400, 32, top, nullptr,
                    instance, nullptr);
    CreateWindowExW(0, L"QtLookalikeWidget", L"main-frame-title-widgetWindow", WS_CHILD | WS_VISIBLE, 0, 32, 400, 32,
                    top, nullptr, instance, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
