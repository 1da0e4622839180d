#include "shell/main_window_proc.h"

#include "automation/script_names.h"
#include "core/settings.h"
#include "platform/threads.h"
#include "shell/boot_script_menu.h"
#include "shell/process_state.h"

#include <utility>

namespace {

// Set with the hook, before its first message; UI thread only.
std::function<void()> postMenuRebuild;

}  // namespace

void saveBootScriptChoice(const std::string& name) {
    writeSetting("autoAdb", name);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        try {
            // The whole wParam: only a plain menu command (notification code 0) can match.
            const long long id = static_cast<long long>(static_cast<LONG_PTR>(wParam));
            if (auto name = bootScriptNames().nameForId(id)) saveBootScriptChoice(*name);
            platform::startDetachedThread([window, post = postMenuRebuild] { buildBootScriptMenu(window, post); });
        } catch (...) {
            // Nothing may unwind through the system's frames; the command
            // still reaches the window's own procedure.
        }
    }
    return CallWindowProcW(prevMainWndProc, window, message, wParam, lParam);
}

void hookMainWindowProc(HWND window, std::function<void()> postRebuild) {
    postMenuRebuild = std::move(postRebuild);
    prevMainWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mainWindowProc)));
}
