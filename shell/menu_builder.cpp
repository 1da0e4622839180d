/*
 * Turns a flat array of rows into nested Win32 menus by recursion: a row with id 0 opens a
 * submenu, which the deeper rows right after it fill.
 */
#include "shell/menu_builder.h"

#include "platform/codepage.h"

namespace {

// Appends rows[i..] of the given level to menu; returns the first row not taken.
size_t appendItems(HMENU menu, const MenuRow* rows, size_t count, size_t i, int level) {
    // A change of level either way ends this menu. With levels 0,1,1,0 and id 0 in the first row,
    // the inner call takes rows 1 and 2 and returns 3, where the outer loop goes on.
    while (i < count && rows[i].level == level) {
        const MenuRow& row = rows[i];
        std::wstring text = platform::widen(row.text);
        if (row.id == kSeparator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ++i;
        } else if (row.id == 0) {
            HMENU sub = CreatePopupMenu();
            i = appendItems(sub, rows, count, i + 1, level + 1);
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(row.id), text.c_str());
            ++i;
        }
    }
    return i;
}

}  // namespace

HMENU buildMenu(const MenuRow* rows, size_t count, bool asBar) {
    HMENU menu = asBar ? CreateMenu() : CreatePopupMenu();
    // Needs at least one row, as rows[0] sets the level taken as the top.
    appendItems(menu, rows, count, 0, rows[0].level);
    return menu;
}
