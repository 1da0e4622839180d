#include "shell/main_window_proc.h"

#include "automation/script_names.h"
#include "core/settings.h"
#include "platform/threads.h"
#include "shell/boot_script_menu.h"
#include "shell/process_state.h"

void saveBootScriptChoice(const std::string& name) {
    writeSetting("autoAdb", name);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // The whole wParam: only a plain menu command (notification code 0) can match.
        const long long id = static_cast<long long>(static_cast<LONG_PTR>(wParam));
        if (auto name = bootScriptNames().nameForId(id)) saveBootScriptChoice(*name);
        platform::startDetachedThread([window] { buildBootScriptMenu(window); });
    }
    return CallWindowProcW(prevMainWndProc, window, message, wParam, lParam);
}

void hookMainWindowProc(HWND window) {
    prevMainWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mainWindowProc)));
}
