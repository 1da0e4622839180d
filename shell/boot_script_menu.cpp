#include "shell/boot_script_menu.h"

#include <thread>
#include <vector>

#include "automation/script_names.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "platform/handle.h"

HMENU getMenuBar(HWND window) {
    return GetMenu(window);
}

HMENU getSubMenuAt(HMENU menu, int position) {
    return GetSubMenu(menu, position);
}

bool removeMenuItemAt(HMENU menu, int position) {
    return RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION) != 0;
}

namespace {

// A popup that cannot be detached stays with its menu, which destroys it.
void destroySubMenuAt(HMENU menu, int position) {
    platform::UniqueMenu popup(getSubMenuAt(menu, position));
    if (!removeMenuItemAt(menu, position)) popup.release();
}

}  // namespace

// Kind 0 is a plain item, 1 grayed, 2 checked, 3 a new popup, and other values a separator. Only
// kind 3 writes popupOut, and it ignores commandId.
bool appendMenuItem(HMENU menu, const std::string& caption, int kind, HMENU* popupOut, int commandId) {
    const std::wstring text = platform::widen(caption);
    const UINT_PTR id = static_cast<UINT_PTR>(commandId);
    switch (kind) {
        case 0: return AppendMenuW(menu, MF_STRING, id, text.c_str()) != 0;
        case 1: return AppendMenuW(menu, MF_GRAYED | MF_DISABLED, id, text.c_str()) != 0;
        case 2: return AppendMenuW(menu, MF_CHECKED, id, text.c_str()) != 0;
        case 3: {
            HMENU popup = CreatePopupMenu();
            if (popupOut) *popupOut = popup;
            return AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str()) != 0;
        }
        default: return AppendMenuW(menu, MF_SEPARATOR, id, L"") != 0;
    }
}

void rebuildBootScriptMenu(HWND mainWindow) {
    HMENU scripts = getSubMenuAt(getMenuBar(mainWindow), 1);
    if (!scripts) return;
    // Each rebuild makes a new popup, so the old one is destroyed, not only
    // detached: a program that runs for days must not run out of menu handles.
    destroySubMenuAt(scripts, 1);
    HMENU popup = nullptr;
    appendMenuItem(scripts, "开机执行脚本", 3, &popup, 0);
    const std::string autoScript = readSetting("autoAdb");
    std::vector<std::string> names;
    listScriptNames(names);
    bootScriptNames().replace(names);
    for (size_t i = 0; i < names.size(); ++i) {
        appendMenuItem(popup, names[i], names[i] == autoScript ? 2 : 0, nullptr, static_cast<int>(i + 1));
    }
    DrawMenuBar(mainWindow);
}

void buildBootScriptMenu(HWND mainWindow, const std::function<void()>& postRebuild) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (GetWindowThreadProcessId(mainWindow, nullptr) == GetCurrentThreadId()) {
        rebuildBootScriptMenu(mainWindow);
    } else if (postRebuild) {
        postRebuild();
    }
}
