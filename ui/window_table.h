// Windows built from constant tables: one row per control, list column or
// menu item, so that a window's source reads like its layout. Windows build only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>

namespace ui {

enum class ControlKind {
    Label,
    Button,
    CheckBox,
    Edit,           // one line
    MultiLineEdit,  // with both scroll bars
    ComboList,      // a drop-down list: the user picks, never types
    ListView,       // report view
    CheckListView,  // report view with a check box on every row
    Picture,        // owner-drawn area showing an image
    Hidden,         // an invisible placeholder that only marks a place
};

struct ControlRow {
    int id;
    ControlKind kind;
    const char* text;
    int left;
    int top;
    int width;
    int height;
};

struct ColumnRow {
    const char* title;
    int width;
    int format;  // LVCFMT_LEFT or LVCFMT_CENTER
};

// Menus: one row per item; level is the depth, id 0 opens a submenu made of
// the deeper rows that follow, kMenuSeparator draws a line.
constexpr int kMenuSeparator = -1;

struct MenuRow {
    int level;
    const char* text;
    int id;
};

// Creates the controls of rows inside parent (client coordinates), each with
// font; returns false when one of them could not be made.
bool createControls(HWND parent, const ControlRow* rows, size_t count, HFONT font);
template <size_t N>
bool createControls(HWND parent, const ControlRow (&rows)[N], HFONT font) {
    return createControls(parent, rows, N, font);
}

void addListColumns(HWND list, const ColumnRow* columns, size_t count);
template <size_t N>
void addListColumns(HWND list, const ColumnRow (&columns)[N]) {
    addListColumns(list, columns, N);
}

// Nested menus from rows of (level, text, id); a menu bar when asBar is set,
// else a popup menu.
HMENU buildMenu(const MenuRow* rows, size_t count, bool asBar);
template <size_t N>
HMENU buildMenu(const MenuRow (&rows)[N], bool asBar) {
    return buildMenu(rows, N, asBar);
}

// A font of that face and size in points for the screen, in the GB2312 character set.
HFONT makeFont(const char* face, int points);

// Texts of controls and list cells, in GBK.
std::string controlText(HWND control);
void setControlText(HWND control, const std::string& text);
int appendListRow(HWND list, const std::string& firstCell);
std::string listCell(HWND list, int row, int column);
void setListCell(HWND list, int row, int column, const std::string& text);
bool listRowChecked(HWND list, int row);
void setListRowChecked(HWND list, int row, bool checked);

}  // namespace ui
