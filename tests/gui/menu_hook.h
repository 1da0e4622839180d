// What win_probe and menu_hook.dll share: the request message and the layout
// of the shared memory that the hook fills inside the target process.
// Wine cannot read a menu of another process, so the hook reads it in-process.
#pragma once

#include <windows.h>

#include <cstdint>

namespace probe {

// Sent to the target window with wParam = the probe's process id (which names
// the shared memory) and lParam = a list view whose font the hook should read
// (0 for none).
inline constexpr wchar_t kReadMenuMessage[] = L"MnqProbe.ReadMenu";
inline constexpr char kHookProcName[] = "MenuHookProc";
inline constexpr wchar_t kMappingPrefix[] = L"Local\\MnqProbe.Menu.";

inline constexpr int kMaxMenuItems = 2048;
inline constexpr int kMaxMenuText = 256;

struct MenuItemRecord {
    int32_t level;  // 0 for the items of the menu bar
    uint32_t type;  // MFT_* of MENUITEMINFOW
    uint32_t state; // MFS_*
    uint32_t id;
    int32_t hasSubmenu;
    wchar_t text[kMaxMenuText];
};

struct SharedBlock {
    int32_t done;  // written by the hook after everything else
    int32_t hasMenu;
    int32_t count;
    int32_t truncated;
    int32_t hasListFont;
    int32_t listFontHeight;
    int32_t listFontCharset;
    wchar_t listFontFace[LF_FACESIZE];
    MenuItemRecord items[kMaxMenuItems];
};

}  // namespace probe
