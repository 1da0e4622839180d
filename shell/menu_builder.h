#pragma once

#include <windows.h>

#include <cstddef>

#include "shell/main_window_layout.h"

// Builds nested menus from rows of (level, text, id); the result is a menu bar
// when asBar is set, else a popup menu.
HMENU buildMenu(const MenuRow* rows, size_t count, bool asBar);

template <size_t N>
HMENU buildMenu(const MenuRow (&rows)[N], bool asBar) {
    return buildMenu(rows, N, asBar);
}
