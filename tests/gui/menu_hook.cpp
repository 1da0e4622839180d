// menu_hook.dll: loaded into the target process by a WH_CALLWNDPROC hook that
// win_probe installs on the target's UI thread. On the probe's request message
// it copies the window's menu tree (and its list view's font) into the probe's
// shared memory. Runs on the target's UI thread, so it must not block or throw.
#include "tests/gui/menu_hook.h"

#include <string>

namespace {

void copyMenu(HMENU menu, int level, probe::SharedBlock& out) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (out.count >= probe::kMaxMenuItems) {
            out.truncated = 1;
            return;
        }
        probe::MenuItemRecord& record = out.items[out.count++];
        record = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = record.text;
        info.cch = probe::kMaxMenuText - 1;
        record.level = level;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        record.type = info.fType;
        record.state = info.fState;
        record.id = info.wID;
        record.hasSubmenu = info.hSubMenu != nullptr;
        if (info.hSubMenu) copyMenu(info.hSubMenu, level + 1, out);
    }
}

void answer(HWND window, DWORD probePid, HWND list) {
    const std::wstring name = probe::kMappingPrefix + std::to_wstring(probePid);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
    if (!mapping) return;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(probe::SharedBlock));
    if (view) {
        auto& out = *static_cast<probe::SharedBlock*>(view);
        // A popup menu's own window (#32768) hands out its menu on request.
        wchar_t windowClass[16] = {};
        GetClassNameW(window, windowClass, 16);
        HMENU bar = lstrcmpW(windowClass, L"#32768") == 0
                        ? reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0))
                        : GetMenu(window);
        if (bar) {
            out.hasMenu = 1;
            copyMenu(bar, 0, out);
        }
        // Fonts are process-local GDI objects: only code inside the target can read them.
        HFONT font = list && IsWindow(list)
                         ? reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0))
                         : nullptr;
        LOGFONTW logFont{};
        if (font && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont) {
            out.hasListFont = 1;
            out.listFontHeight = logFont.lfHeight;
            out.listFontCharset = logFont.lfCharSet;
            lstrcpynW(out.listFontFace, logFont.lfFaceName, LF_FACESIZE);
        }
        MemoryBarrier();
        out.done = 1;
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (message->message == RegisterWindowMessageW(probe::kReadMenuMessage)) {
            answer(message->hwnd, static_cast<DWORD>(message->wParam),
                   reinterpret_cast<HWND>(message->lParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
