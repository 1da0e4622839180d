#include "ui/window_table.h"

#include <vector>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace ui {
namespace {

struct KindStyle {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

KindStyle styleOf(ControlKind kind) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    switch (kind) {
        case ControlKind::Label: return {L"STATIC", kChild, 0};
        case ControlKind::Button: return {L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case ControlKind::CheckBox: return {L"BUTTON", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::Edit: return {L"EDIT", kChild | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
        case ControlKind::MultiLineEdit:
            return {L"EDIT", kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
                    WS_EX_CLIENTEDGE};
        // The height given is the closed box's; the list drops below it.
        case ControlKind::ComboList: return {L"COMBOBOX", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case ControlKind::ListView:
        case ControlKind::CheckListView:
            return {WC_LISTVIEWW, kChild | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE};
        case ControlKind::Picture: return {L"STATIC", kChild | SS_OWNERDRAW, 0};
        case ControlKind::Hidden: return {L"STATIC", WS_CHILD, 0};
    }
    return {L"STATIC", kChild, 0};
}

// How far a drop-down list opens below its box.
constexpr int kComboDropHeight = 200;

// A drop-down list sizes its closed box after its font; the table gives the
// height the box must have. The request is corrected by what the box then
// measures: Wine adds 2 to the field height it is given.
void fitClosedHeight(HWND combo, int height) {
    const auto boxHeight = [combo] {
        RECT box = {};
        GetWindowRect(combo, &box);
        return static_cast<int>(box.bottom - box.top);
    };
    const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field == CB_ERR) return;
    int request = static_cast<int>(field);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int excess = boxHeight() - height;
        if (excess == 0 || request - excess <= 0) return;
        request -= excess;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), request);
    }
}

}  // namespace

bool createControls(HWND parent, const ControlRow* rows, size_t count, HFONT font) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        const ControlRow& row = rows[i];
        const KindStyle kind = styleOf(row.kind);
        const int height = row.kind == ControlKind::ComboList ? kComboDropHeight : row.height;
        HWND control = CreateWindowExW(kind.exStyle, kind.className, platform::widen(row.text ? row.text : "").c_str(),
                                       kind.style, row.left, row.top, row.width, height, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
        if (!control) {
            all = false;
            continue;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (row.kind == ControlKind::ComboList) fitClosedHeight(control, row.height);
        if (row.kind == ControlKind::ListView || row.kind == ControlKind::CheckListView) {
            DWORD extended = LVS_EX_FULLROWSELECT;
            if (row.kind == ControlKind::CheckListView) extended |= LVS_EX_CHECKBOXES;
            ListView_SetExtendedListViewStyle(control, extended);
        }
    }
    return all;
}

void addListColumns(HWND list, const ColumnRow* columns, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::wstring title = platform::widen(columns[i].title);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(i);
        ListView_InsertColumn(list, static_cast<int>(i), &column);
    }
}

namespace {

// Appends rows[i..] of the given level to menu; returns the first row not taken.
size_t appendItems(HMENU menu, const MenuRow* rows, size_t count, size_t i, int level) {
    while (i < count && rows[i].level == level) {
        const MenuRow& row = rows[i];
        std::wstring text = platform::widen(row.text);
        if (row.id == kMenuSeparator) {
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

int screenPixelsPerInch() {
    platform::ScopedGetDC screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace

HMENU buildMenu(const MenuRow* rows, size_t count, bool asBar) {
    HMENU menu = asBar ? CreateMenu() : CreatePopupMenu();
    if (count > 0) appendItems(menu, rows, count, 0, rows[0].level);
    return menu;
}

HFONT makeFont(const char* face, int points) {
    const int height = -MulDiv(points, screenPixelsPerInch(), 72);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, platform::widen(face).c_str());
}

std::string controlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::vector<wchar_t> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
    return platform::narrow(std::wstring_view(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0));
}

void setControlText(HWND control, const std::string& text) {
    SetWindowTextW(control, platform::widen(text).c_str());
}

int appendListRow(HWND list, const std::string& firstCell) {
    std::wstring text = platform::widen(firstCell);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(list);
    item.pszText = text.data();
    return ListView_InsertItem(list, &item);
}

std::string listCell(HWND list, int row, int column) {
    // Cells of these windows are short; a longer one is cut, never overrun.
    wchar_t buffer[1024] = {};
    ListView_GetItemText(list, row, column, buffer, static_cast<int>(std::size(buffer)));
    return platform::narrow(buffer);
}

void setListCell(HWND list, int row, int column, const std::string& text) {
    std::wstring wide = platform::widen(text);
    ListView_SetItemText(list, row, column, wide.data());
}

bool listRowChecked(HWND list, int row) {
    return ListView_GetCheckState(list, row) != 0;
}

void setListRowChecked(HWND list, int row, bool checked) {
    ListView_SetCheckState(list, row, checked ? TRUE : FALSE);
}

}  // namespace ui
