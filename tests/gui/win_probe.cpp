// win_probe.exe: GUI test equipment. Finds a top-level window by its exact
// caption and reports, as UTF-8 lines on standard output, what a user's tools
// see of it from outside the process, or sends it a command.
//
//   win_probe find CAPTION                  "visible" or "hidden"
//   win_probe dump CAPTION                  caption, size, menu, children, list view (WIN_PROBE_LIST), status bar
//   win_probe menu CAPTION                  the menu tree alone (check marks, disabled items)
//   win_probe list CAPTION                  one line per list-view row: 1|0, TAB, the cells
//   win_probe command CAPTION ID            posts WM_COMMAND ID
//   win_probe menu-command CAPTION ITEM...  posts the command of the menu item on that path
//   win_probe click CAPTION BUTTON          posts BN_CLICKED of the child button with that text
//   win_probe ping CAPTION MS               sends WM_NULL; prints the milliseconds its answer took
//   win_probe pings CAPTION MS FILE         sends WM_NULL again and again while FILE exists (and makes
//                                           FILE.started after the first); prints the number sent
//                                           and the slowest answer in milliseconds
//   win_probe threads CAPTION               the number of threads of the process that owns the window
//   win_probe resources CAPTION             handles (events among them), gdi, user, threads, private bytes of that process
//   win_probe dialogs CAPTION               the top-level #32770 windows of that process: caption, visibility
//
// Texts are printed with \\, \t, \n, \r and \xNN escapes; quoted texts also escape \".
// Exit codes: 0 done, 1 no such window (or item), 2 usage, 3 the window could not be read,
// 4 the window did not answer within MS.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "tests/gui/menu_hook.h"

namespace {

using platform::UniqueHandle;

constexpr UINT kSendTimeoutMs = 5000;
constexpr UINT kMenuTimeoutMs = 10000;
constexpr int kTextChars = 1024;

enum ExitCode { kOk = 0, kNotFound = 1, kUsage = 2, kUnreadable = 3, kNoAnswer = 4 };

std::string toUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string escaped(std::wstring_view text, bool quoted) {
    std::wstring out;
    if (quoted) out += L'"';
    for (wchar_t c : text) {
        switch (c) {
            case L'\\': out += L"\\\\"; break;
            case L'\t': out += L"\\t"; break;
            case L'\n': out += L"\\n"; break;
            case L'\r': out += L"\\r"; break;
            case L'"':
                out += quoted ? L"\\\"" : L"\"";
                break;
            default:
                if (c < 0x20) {
                    wchar_t hex[8];
                    swprintf(hex, 8, L"\\x%02x", static_cast<unsigned>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    if (quoted) out += L'"';
    return toUtf8(out);
}

std::string quoted(std::wstring_view text) { return escaped(text, true); }

class Output {
public:
    void line(const std::string& text) { buffer += text + "\n"; }
    // One write at the end: a probe killed by its caller's timeout leaves no half dump.
    void flush() {
        DWORD written = 0;
        if (!buffer.empty())
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), buffer.data(), static_cast<DWORD>(buffer.size()),
                      &written, nullptr);
        buffer.clear();
    }

private:
    std::string buffer;
};

void error(const std::wstring& text) {
    const std::string bytes = toUtf8(L"win_probe: " + text + L"\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}

std::wstring windowText(HWND window) {
    std::wstring text(kTextChars, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), kTextChars)));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The first visible top-level window with exactly this caption, else the first hidden one.
HWND findTopLevel(const std::wstring& caption) {
    struct Search {
        const std::wstring* caption;
        HWND visible = nullptr;
        HWND hidden = nullptr;
    } search{&caption};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (windowText(window) != *s.caption) return TRUE;
            if (IsWindowVisible(window)) {
                s.visible = window;
                return FALSE;
            }
            if (!s.hidden) s.hidden = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.visible ? search.visible : search.hidden;
}

std::vector<HWND> directChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The first descendant of that class: a list view may sit inside a pane window.
HWND firstDescendantOfClass(HWND parent, const wchar_t* wanted) {
    struct Search {
        const wchar_t* wanted;
        HWND found = nullptr;
    } search{wanted};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (className(window) != s.wanted) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The list view that the list verbs act on: the first one, or the one that
// the environment variable WIN_PROBE_LIST numbers from 0 among the window's
// list views in creation order.
HWND chosenListView(HWND parent) {
    wchar_t value[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"WIN_PROBE_LIST", value, 16);
    int wanted = n > 0 && n < 16 ? _wtoi(value) : 0;
    struct Search {
        int left;
        HWND found = nullptr;
    } search{wanted};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (className(window) != WC_LISTVIEWW) return TRUE;
            if (s.left-- > 0) return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Client-area position of a child, as layout tables give it.
RECT childRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::optional<LRESULT> send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

// Memory inside the target process: list-view and status-bar messages carry
// pointers that are not marshalled between processes.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, size_t size)
        : process(process),
          address(static_cast<char*>(
              VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))),
          size(size) {}
    ~RemoteBuffer() {
        if (address) VirtualFreeEx(process, address, 0, MEM_RELEASE);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool valid() const { return address != nullptr; }
    char* at(size_t offset) const { return address + offset; }
    bool write(size_t offset, const void* data, size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= size && WriteProcessMemory(process, at(offset), data, bytes, &done) &&
               done == bytes;
    }
    bool read(size_t offset, void* data, size_t bytes) const {
        SIZE_T done = 0;
        return offset + bytes <= size && ReadProcessMemory(process, at(offset), data, bytes, &done) &&
               done == bytes;
    }
    // None when the memory could not be read: an empty text is a text.
    std::optional<std::wstring> readText(size_t offset, size_t chars) const {
        std::wstring text(chars, L'\0');
        if (!read(offset, text.data(), chars * sizeof(wchar_t))) return std::nullopt;
        text.resize(wcsnlen(text.c_str(), chars));
        return text;
    }

private:
    HANDLE process;
    char* address;
    size_t size;
};

UniqueHandle openTargetProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return UniqueHandle(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                        PROCESS_QUERY_INFORMATION,
                                    FALSE, pid));
}

struct ListColumn {
    std::wstring title;
    int width = 0;
    int format = 0;
};

// Both processes are x64, so LVCOLUMNW and LVITEMW have the same layout in each.
bool readColumns(HWND list, HANDLE process, std::vector<ListColumn>& columns) {
    RemoteBuffer buffer(process, sizeof(LVCOLUMNW) + kTextChars * sizeof(wchar_t));
    if (!buffer.valid()) return false;
    const size_t textOffset = sizeof(LVCOLUMNW);
    for (int i = 0;; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.pszText = reinterpret_cast<wchar_t*>(buffer.at(textOffset));
        column.cchTextMax = kTextChars;
        const wchar_t empty = 0;
        if (!buffer.write(0, &column, sizeof column) || !buffer.write(textOffset, &empty, sizeof empty))
            return false;
        const auto ok = send(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer.at(0)));
        if (!ok) return false;
        if (!*ok) return true;
        if (!buffer.read(0, &column, sizeof column)) return false;
        const auto title = buffer.readText(textOffset, kTextChars);
        if (!title) return false;
        columns.push_back({*title, column.cx, column.fmt});
    }
}

bool readCell(HWND list, const RemoteBuffer& buffer, int row, int column, std::wstring& text) {
    const size_t textOffset = sizeof(LVITEMW);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(buffer.at(textOffset));
    item.cchTextMax = kTextChars;
    const wchar_t empty = 0;
    if (!buffer.write(0, &item, sizeof item) || !buffer.write(textOffset, &empty, sizeof empty)) return false;
    if (!send(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.at(0))))
        return false;
    const auto read = buffer.readText(textOffset, kTextChars);
    if (!read) return false;
    text = *read;
    return true;
}

struct MenuRead {
    bool ok = false;
    std::vector<probe::MenuItemRecord> items;
    bool hasMenu = false;
    bool truncated = false;
    bool hasListFont = false;
    int listFontHeight = 0;
    int listFontCharset = 0;
    std::wstring listFontFace;
};

std::wstring hookDllPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll = path;
    dll.erase(dll.find_last_of(L"\\/") + 1);
    return dll + L"menu_hook.dll";
}

class UniqueHook {
public:
    explicit UniqueHook(HHOOK hook) : hook(hook) {}
    ~UniqueHook() {
        if (hook) UnhookWindowsHookEx(hook);
    }
    UniqueHook(const UniqueHook&) = delete;
    UniqueHook& operator=(const UniqueHook&) = delete;
    bool valid() const { return hook != nullptr; }

private:
    HHOOK hook;
};

class UniqueView {
public:
    explicit UniqueView(void* view) : view(view) {}
    ~UniqueView() {
        if (view) UnmapViewOfFile(view);
    }
    UniqueView(const UniqueView&) = delete;
    UniqueView& operator=(const UniqueView&) = delete;
    void* get() const { return view; }

private:
    void* view;
};

// Runs menu_hook.dll on the target's UI thread for one request.
MenuRead readMenuInProcess(HWND window, HWND list) {
    MenuRead result;
    const std::wstring dllPath = hookDllPath();
    HMODULE dll = LoadLibraryW(dllPath.c_str());
    auto* proc = dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, probe::kHookProcName)))
                     : nullptr;
    if (!proc) {
        error(L"cannot load " + dllPath);
        return result;
    }
    const std::wstring name = probe::kMappingPrefix + std::to_wstring(GetCurrentProcessId());
    UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(probe::SharedBlock), name.c_str()));
    if (!mapping.valid()) return result;
    UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view.get()) return result;
    const auto& block = *static_cast<const probe::SharedBlock*>(view.get());
    {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        UniqueHook hook(SetWindowsHookExW(WH_CALLWNDPROC, proc, dll, thread));
        if (!hook.valid()) {
            error(L"SetWindowsHookExW failed");
            return result;
        }
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(window, RegisterWindowMessageW(probe::kReadMenuMessage), GetCurrentProcessId(),
                                 reinterpret_cast<LPARAM>(list), SMTO_ABORTIFHUNG, kMenuTimeoutMs, &ignored)) {
            error(L"the window did not answer the menu request");
            return result;
        }
    }
    MemoryBarrier();
    if (!block.done) {
        error(L"the hook did not run in the target");
        return result;
    }
    result.ok = true;
    result.hasMenu = block.hasMenu != 0;
    result.truncated = block.truncated != 0;
    const int count = std::clamp(block.count, 0, probe::kMaxMenuItems);
    result.items.assign(block.items, block.items + count);
    result.hasListFont = block.hasListFont != 0;
    result.listFontHeight = block.listFontHeight;
    result.listFontCharset = block.listFontCharset;
    result.listFontFace.assign(block.listFontFace, wcsnlen(block.listFontFace, LF_FACESIZE));
    return result;
}

std::wstring recordText(const probe::MenuItemRecord& item) {
    return std::wstring(item.text, wcsnlen(item.text, probe::kMaxMenuText));
}

void printMenu(const MenuRead& menu, Output& out) {
    if (!menu.hasMenu) {
        out.line("menu none");
        return;
    }
    out.line("menu");
    for (const auto& item : menu.items) {
        std::string line(static_cast<size_t>(item.level + 1) * 2, ' ');
        if (item.type & MFT_SEPARATOR) {
            out.line(line + "-");
            continue;
        }
        if (item.state & MFS_CHECKED) line += "[x] ";
        if (item.state & MFS_DISABLED) line += "[disabled] ";
        if (item.type & MFT_OWNERDRAW) line += "[owner-drawn] ";
        if (item.type & MFT_BITMAP) line += "[bitmap] ";
        out.line(line + escaped(recordText(item), false));
    }
    if (menu.truncated) out.line("menu truncated");
}

const char* alignmentName(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT: return "right";
        case LVCFMT_CENTER: return "center";
        default: return "left";
    }
}

bool printListView(HWND list, HANDLE process, const MenuRead& menu, Output& out) {
    const LONG style = GetWindowLongW(list, GWL_STYLE);
    static const char* const kViews[] = {"icon", "report", "smallicon", "list"};
    std::string line = std::string("listview ") + kViews[style & LVS_TYPEMASK];
    line += (style & LVS_NOCOLUMNHEADER) ? " noheader" : " header";
    const auto extended = send(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    if (!extended) return false;
    line += (*extended & LVS_EX_CHECKBOXES) ? " checkboxes" : " nocheckboxes";
    line += (style & LVS_SINGLESEL) ? " singleselect" : " multiselect";
    out.line(line);
    // 9 points at 96 dpi is a height of -12.
    if (menu.hasListFont)
        out.line("listfont " + quoted(menu.listFontFace) + " " + std::to_string(menu.listFontHeight) + " charset " +
                 std::to_string(menu.listFontCharset));
    std::vector<ListColumn> columns;
    if (!readColumns(list, process, columns)) return false;
    for (size_t i = 0; i < columns.size(); ++i)
        out.line("column " + std::to_string(i) + " " + quoted(columns[i].title) + " " +
                 std::to_string(columns[i].width) + " " + alignmentName(columns[i].format));
    return true;
}

bool printStatusBar(HWND bar, HANDLE process, Output& out) {
    constexpr int kMaxParts = 256;
    RemoteBuffer edgesBuffer(process, kMaxParts * sizeof(int));
    if (!edgesBuffer.valid()) return false;
    const auto parts = send(bar, SB_GETPARTS, kMaxParts, reinterpret_cast<LPARAM>(edgesBuffer.at(0)));
    if (!parts) return false;
    const int count = std::clamp(static_cast<int>(*parts), 0, kMaxParts);
    std::vector<int> edges(static_cast<size_t>(count));
    if (count && !edgesBuffer.read(0, edges.data(), edges.size() * sizeof(int))) return false;
    out.line("statusbar parts " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
        const auto length = send(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0);
        if (!length) return false;
        const size_t chars = LOWORD(*length);
        std::wstring text;
        if (chars) {
            // SB_GETTEXTW takes no size: the buffer is made for the length just read.
            RemoteBuffer textBuffer(process, (chars + 1) * sizeof(wchar_t));
            if (!textBuffer.valid() ||
                !send(bar, SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(textBuffer.at(0))))
                return false;
            const auto read = textBuffer.readText(0, chars);
            if (!read) return false;
            text = *read;
        }
        out.line("part " + std::to_string(i) + " " + std::to_string(edges[static_cast<size_t>(i)]) + " " +
                 quoted(text));
    }
    return true;
}

int dump(HWND window, Output& out) {
    out.line("caption " + quoted(windowText(window)));
    RECT outer{};
    GetWindowRect(window, &outer);
    out.line("size " + std::to_string(outer.right - outer.left) + " " + std::to_string(outer.bottom - outer.top));

    HWND list = chosenListView(window);
    HWND statusBar = firstDescendantOfClass(window, STATUSCLASSNAMEW);
    const MenuRead menu = readMenuInProcess(window, list);
    if (!menu.ok) return kUnreadable;
    printMenu(menu, out);

    // Sorted by position, top to bottom and left to right, so the order of creation does not matter.
    struct Child {
        HWND window;
        RECT rect;
        std::wstring cls;
        std::wstring text;
    };
    std::vector<Child> children;
    for (HWND child : directChildren(window))
        children.push_back({child, childRect(child), className(child), windowText(child)});
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        if (a.rect.top != b.rect.top) return a.rect.top < b.rect.top;
        return a.rect.left < b.rect.left;
    });
    for (const Child& child : children) {
        std::string line = "child " + toUtf8(child.cls);
        // A status bar places itself; its parts are printed below instead.
        if (child.cls != STATUSCLASSNAMEW) {
            line += " " + quoted(child.text) + " " + std::to_string(child.rect.left) + " " +
                    std::to_string(child.rect.top) + " " + std::to_string(child.rect.right - child.rect.left) + " " +
                    std::to_string(child.rect.bottom - child.rect.top);
        }
        if (!IsWindowVisible(child.window)) line += " hidden";
        out.line(line);
    }

    if (!list && !statusBar) return kOk;
    UniqueHandle process = openTargetProcess(window);
    if (!process.valid()) {
        error(L"cannot open the target process");
        return kUnreadable;
    }
    if (list && !printListView(list, process.get(), menu, out)) return kUnreadable;
    if (statusBar && !printStatusBar(statusBar, process.get(), out)) return kUnreadable;
    return kOk;
}

// Says which step of a read failed, with the system's error code, so that a
// test that saw no rows can tell a busy program from a failed read.
int unreadable(const std::wstring& what) {
    error(what + L" failed (error " + std::to_wstring(GetLastError()) + L")");
    return kUnreadable;
}

int listRows(HWND window, Output& out) {
    HWND list = chosenListView(window);
    if (!list) {
        error(L"the window has no list view");
        return kNotFound;
    }
    UniqueHandle process = openTargetProcess(window);
    if (!process.valid()) return unreadable(L"opening the process");
    // A list view without a header has one column; one that did not say
    // whether it has one is unread, not a list of one column.
    const auto headerAnswer = send(list, LVM_GETHEADER, 0, 0);
    if (!headerAnswer) return unreadable(L"the header");
    HWND header = reinterpret_cast<HWND>(*headerAnswer);
    const auto columnCount = header ? send(header, HDM_GETITEMCOUNT, 0, 0) : std::optional<LRESULT>(1);
    if (!columnCount) return unreadable(L"the column count");
    const auto rowCount = send(list, LVM_GETITEMCOUNT, 0, 0);
    if (!rowCount) return unreadable(L"the row count");
    RemoteBuffer buffer(process.get(), sizeof(LVITEMW) + kTextChars * sizeof(wchar_t));
    if (!buffer.valid()) return unreadable(L"the buffer in the process");
    for (int row = 0; row < *rowCount; ++row) {
        const auto state = send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
        if (!state) return unreadable(L"the state of row " + std::to_wstring(row));
        // State image 2 is the checked box, 1 the empty one.
        std::string line = ((*state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "1" : "0";
        for (int column = 0; column < *columnCount; ++column) {
            std::wstring text;
            if (!readCell(list, buffer, row, column, text))
                return unreadable(L"cell " + std::to_wstring(row) + L"," + std::to_wstring(column));
            line += "\t" + escaped(text, false);
        }
        out.line(line);
    }
    return kOk;
}

int postCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!PostMessageW(window, WM_COMMAND, wParam, lParam)) {
        error(L"PostMessageW failed");
        return kUnreadable;
    }
    return kOk;
}

int menuCommand(HWND window, const std::vector<std::wstring>& path) {
    const MenuRead menu = readMenuInProcess(window, nullptr);
    if (!menu.ok) return kUnreadable;
    size_t depth = 0;  // items of path[0..depth) matched so far
    for (const auto& item : menu.items) {
        if (item.level < static_cast<int>(depth)) break;  // left the submenu that matched
        if (item.level != static_cast<int>(depth) || recordText(item) != path[depth]) continue;
        if (++depth == path.size()) {
            if (item.hasSubmenu) break;
            return postCommand(window, MAKEWPARAM(item.id, 0), 0);
        }
        if (!item.hasSubmenu) break;
    }
    error(L"no menu item on that path");
    return kNotFound;
}

int clickButton(HWND window, const std::wstring& caption) {
    for (HWND child : directChildren(window)) {
        if (className(child) != WC_BUTTONW || windowText(child) != caption) continue;
        // A check box changes its own state on a click; a notice alone would leave it as it was.
        const LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
            if (!PostMessageW(child, BM_CLICK, 0, 0)) return kUnreadable;
            return kOk;
        }
        return postCommand(window, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), reinterpret_cast<LPARAM>(child));
    }
    error(L"no button " + caption);
    return kNotFound;
}

// Whether the window's thread takes messages: a thread stuck in a call does not.
int ping(HWND window, UINT limitMs, Output& out) {
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &result)) {
        error(L"no answer within " + std::to_wstring(limitMs) + L" ms");
        return kNoAnswer;
    }
    out.line(std::to_string(GetTickCount64() - start));
    return kOk;
}

// The window's answers over a stretch of time that the caller ends by removing
// the file: the slowest one says how long the window was unable to take input.
int pingWhileFileExists(HWND window, UINT limitMs, const std::wstring& file, Output& out) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    unsigned long long sent = 0;
    double slowestMs = 0;
    bool unanswered = false;
    while (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
        QueryPerformanceCounter(&start);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &result)) unanswered = true;
        QueryPerformanceCounter(&end);
        if (++sent == 1) {
            // Tells the caller that the pings have begun.
            UniqueHandle started(CreateFileW((file + L".started").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        slowestMs = std::max(slowestMs, 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                            static_cast<double>(frequency.QuadPart));
        Sleep(10);  // a pace, not a wait: about a hundred pings a second
    }
    out.line(std::to_string(sent) + " " + std::to_string(static_cast<unsigned long long>(slowestMs + 0.5)));
    if (unanswered) error(L"a ping got no answer within " + std::to_wstring(limitMs) + L" ms");
    return unanswered ? kNoAnswer : kOk;
}

int threadCount(HWND window, Output& out) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) {
        error(L"CreateToolhelp32Snapshot failed");
        return kUnreadable;
    }
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == pid) ++count;
    }
    if (count == 0) return kUnreadable;
    out.line(std::to_string(count));
    return kOk;
}

// The entries of the system handle table: Wine's GetProcessHandleCount says
// 0, and the table also gives each handle's object type.
struct HandleCounts {
    DWORD all = 0;
    DWORD events = 0;
};

HandleCounts handlesInSystemTable(DWORD pid) {
    struct Entry {
        ULONG pid;
        BYTE type;
        BYTE flags;
        USHORT handle;
        PVOID object;
        ACCESS_MASK access;
    };
    struct Table {
        ULONG count;
        Entry entries[1];
    };
    using Query = LONG(WINAPI*)(int, PVOID, ULONG, PULONG);
    constexpr int kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return {};
    // An event of our own names the type number that events have in the table.
    UniqueHandle ownEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<char> buffer(1 << 20);
    LONG status = 0;
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), nullptr)) ==
           kInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status != 0) return {};
    ULONG total = 0;
    std::memcpy(&total, buffer.data(), sizeof total);
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + offsetof(Table, entries));
    const DWORD self = GetCurrentProcessId();
    const auto ownValue = static_cast<USHORT>(reinterpret_cast<uintptr_t>(ownEvent.get()));
    int eventType = -1;
    for (ULONG i = 0; i < total; ++i)
        if (entries[i].pid == self && entries[i].handle == ownValue) eventType = entries[i].type;
    HandleCounts counts;
    for (ULONG i = 0; i < total; ++i) {
        if (entries[i].pid != pid) continue;
        ++counts.all;
        if (entries[i].type == eventType) ++counts.events;
    }
    return counts;
}

// resources CAPTION: what a leak would make grow in the owning process. Under
// Wine the GDI and USER counts are 0; handles come from the system handle
// table and private bytes from the commit charge (PagefileUsage, the same
// figure on Windows) when the direct figures are 0.
int processResources(HWND window, Output& out) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process.valid()) {
        error(L"OpenProcess failed");
        return kUnreadable;
    }
    const HandleCounts table = handlesInSystemTable(pid);
    DWORD handles = 0;
    GetProcessHandleCount(process.get(), &handles);
    if (handles == 0) handles = table.all;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    K32GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
    out.line("handles " + std::to_string(handles));
    out.line("events " + std::to_string(table.events));
    out.line("gdi " + std::to_string(GetGuiResources(process.get(), GR_GDIOBJECTS)));
    out.line("user " + std::to_string(GetGuiResources(process.get(), GR_USEROBJECTS)));
    std::string threadLine = "threads 0";
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (snapshot.valid()) {
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        int count = 0;
        for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
            if (entry.th32OwnerProcessID == pid) ++count;
        }
        threadLine = "threads " + std::to_string(count);
    }
    out.line(threadLine);
    out.line("private " + std::to_string(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage));
    return kOk;
}

// dialogs CAPTION: the top-level #32770 windows of the owning process, one
// caption per line (a message box is one).
int processDialogs(HWND window, Output& out) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{0, {}};
    GetWindowThreadProcessId(window, &search.pid);
    EnumWindows(
        [](HWND candidate, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(candidate, &pid);
            wchar_t className[64] = {};
            GetClassNameW(candidate, className, 64);
            if (pid == s->pid && std::wcscmp(className, L"#32770") == 0) s->found.push_back(candidate);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND dialog : search.found) {
        wchar_t text[kTextChars] = {};
        GetWindowTextW(dialog, text, kTextChars);
        out.line(escaped(text, true) + (IsWindowVisible(dialog) ? " visible" : " hidden"));
    }
    return kOk;
}

int usage() {
    error(L"usage: win_probe find|dump|menu|list CAPTION | command CAPTION ID | "
          L"menu-command CAPTION ITEM... | click CAPTION BUTTON | ping CAPTION MS | threads CAPTION | "
          L"resources CAPTION | dialogs CAPTION");
    return kUsage;
}

// Verbs for the main window's commands, popup, close question and icon:
//   win_probe check CAPTION ROW 1|0           sets the list-view row's check box (LVM_SETITEMSTATE)
//   win_probe select CAPTION [ROW...]         selects exactly these rows (none: clears), the first gets the focus
//   win_probe rclick CAPTION ROW              posts a right click at the row's middle (-1: below the rows)
//   win_probe dblclick CAPTION ROW            posts a left double click there
//   win_probe popup CAPTION                   the open popup menu of the window's process, as the menu verb prints it
//   win_probe post CAPTION MSG WPARAM LPARAM  posts a message (numbers in C notation)
//   win_probe answer CAPTION TEXT yes|no|cancel|ok  presses a button of the process's message box showing TEXT
//   win_probe tray CAPTION ID                 "present" or "absent": whether NIM_MODIFY of the window's icon ID works
//   win_probe taskbar-restart CAPTION ID      what a restart of Explorer does: the window's icon ID is gone, then
//                                             "TaskbarCreated" goes to every top-level window
bool parseNumber(const std::wstring& text, long long& value) {
    wchar_t* end = nullptr;
    value = wcstoll(text.c_str(), &end, 0);
    return !text.empty() && *end == 0;
}

// The visible top-level windows of class wanted that belong to the process of window.
std::vector<HWND> processWindowsOfClass(HWND window, const wchar_t* wanted) {
    struct Search {
        DWORD pid;
        const wchar_t* wanted;
        std::vector<HWND> found;
    } search{0, wanted, {}};
    GetWindowThreadProcessId(window, &search.pid);
    EnumWindows(
        [](HWND candidate, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(candidate, &pid);
            if (pid == s->pid && IsWindowVisible(candidate) && className(candidate) == s->wanted)
                s->found.push_back(candidate);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool setItemState(HWND list, const RemoteBuffer& buffer, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    return buffer.write(0, &item, sizeof item) &&
           send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.at(0)));
}

int listItemVerb(HWND window, const std::vector<std::wstring>& args) {
    HWND list = chosenListView(window);
    if (!list) {
        error(L"the window has no list view");
        return kNotFound;
    }
    UniqueHandle process = openTargetProcess(window);
    if (!process.valid()) return kUnreadable;
    RemoteBuffer buffer(process.get(), sizeof(LVITEMW) + sizeof(RECT));
    if (!buffer.valid()) return kUnreadable;
    std::vector<int> rows;
    for (size_t i = 3; i < args.size(); ++i) {
        long long value = 0;
        if (!parseNumber(args[i], value)) return usage();
        rows.push_back(static_cast<int>(value));
    }
    const std::wstring& verb = args[1];
    if (verb == L"check") {
        if (rows.size() != 2 || (rows[1] != 0 && rows[1] != 1)) return usage();
        return setItemState(list, buffer, rows[0], INDEXTOSTATEIMAGEMASK(rows[1] ? 2 : 1), LVIS_STATEIMAGEMASK)
                   ? kOk
                   : kUnreadable;
    }
    if (verb == L"select") {
        // Row -1 stands for every row.
        if (!setItemState(list, buffer, -1, 0, LVIS_SELECTED | LVIS_FOCUSED)) return kUnreadable;
        for (size_t i = 0; i < rows.size(); ++i) {
            const UINT state = LVIS_SELECTED | (i == 0 ? LVIS_FOCUSED : 0);
            if (!setItemState(list, buffer, rows[i], state, state)) return kUnreadable;
        }
        return kOk;
    }
    if (rows.size() != 1) return usage();
    POINT point{20, 0};
    if (rows[0] >= 0) {
        RECT rect{};
        rect.left = LVIR_BOUNDS;
        if (!buffer.write(0, &rect, sizeof rect)) return kUnreadable;
        // A send that timed out says nothing about the row: unreadable, so the caller tries again.
        const auto found =
            send(list, LVM_GETITEMRECT, static_cast<WPARAM>(rows[0]), reinterpret_cast<LPARAM>(buffer.at(0)));
        if (!found || !buffer.read(0, &rect, sizeof rect)) return kUnreadable;
        if (!*found) {
            error(L"no row " + args[3]);
            return kNotFound;
        }
        point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    } else {
        RECT client{};
        GetClientRect(list, &client);
        point.y = client.bottom - 20;
    }
    const LPARAM at = MAKELPARAM(point.x, point.y);
    const bool posted = verb == L"dblclick"
                            ? PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at) && PostMessageW(list, WM_LBUTTONUP, 0, at)
                            : PostMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at) && PostMessageW(list, WM_RBUTTONUP, 0, at);
    if (!posted) {
        error(L"PostMessageW failed");
        return kUnreadable;
    }
    return kOk;
}

int readPopup(HWND window, Output& out) {
    const std::vector<HWND> popups = processWindowsOfClass(window, L"#32768");
    if (popups.empty()) {
        error(L"no open popup menu");
        return kNotFound;
    }
    const MenuRead menu = readMenuInProcess(popups.front(), nullptr);
    if (!menu.ok) return kUnreadable;
    printMenu(menu, out);
    return kOk;
}

int postMessage(HWND window, const std::vector<std::wstring>& args) {
    long long message = 0, wParam = 0, lParam = 0;
    if (!parseNumber(args[3], message) || !parseNumber(args[4], wParam) || !parseNumber(args[5], lParam))
        return usage();
    if (!PostMessageW(window, static_cast<UINT>(message), static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
        error(L"PostMessageW failed");
        return kUnreadable;
    }
    return kOk;
}

int answerMessageBox(HWND window, const std::wstring& text, const std::wstring& button) {
    const int id = button == L"yes"      ? IDYES
                   : button == L"no"     ? IDNO
                   : button == L"cancel" ? IDCANCEL
                   : button == L"ok"     ? IDOK
                                         : 0;
    if (!id) return usage();
    for (HWND box : processWindowsOfClass(window, L"#32770")) {
        for (HWND child : directChildren(box)) {
            if (className(child) != L"Static" || windowText(child) != text) continue;
            if (!PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0)) return kUnreadable;
            return kOk;
        }
    }
    error(L"no message box showing " + text);
    return kNotFound;
}

// The window's icon ID, with no flags; false when idText is no number.
bool iconOf(HWND window, const std::wstring& idText, NOTIFYICONDATAW& data) {
    long long id = 0;
    if (!parseNumber(idText, id)) return false;
    data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = static_cast<UINT>(id);
    return true;
}

int trayIconState(HWND window, const std::wstring& idText, Output& out) {
    NOTIFYICONDATAW data{};
    if (!iconOf(window, idText, data)) return usage();
    // No flags: the icon is left as it is; the call fails only for an icon that is not there.
    out.line(Shell_NotifyIconW(NIM_MODIFY, &data) ? "present" : "absent");
    return kOk;
}

int taskbarRestart(HWND window, const std::wstring& idText) {
    NOTIFYICONDATAW data{};
    if (!iconOf(window, idText, data)) return usage();
    if (!Shell_NotifyIconW(NIM_DELETE, &data)) {
        error(L"the icon was not there to lose");
        return kNotFound;
    }
    const UINT created = RegisterWindowMessageW(L"TaskbarCreated");
    if (!created || !PostMessageW(HWND_BROADCAST, created, 0, 0)) {
        error(L"TaskbarCreated not broadcast");
        return kUnreadable;
    }
    return kOk;
}

// Verbs for the controls of tool windows, each named by its control id:
//   win_probe rect CAPTION                 the window's outer rectangle: left top width height
//   win_probe text CAPTION ID              the control's text
//   win_probe items CAPTION ID             a combo box's items, one per line, then "picked N" (-1: none)
//   win_probe pick CAPTION ID INDEX        picks a combo box item as a user does (the owner is told)
//   win_probe type CAPTION ID TEXT         types TEXT into the control, one character message per character
//   win_probe settext CAPTION ID TEXT      replaces the control's text (WM_SETTEXT; an edit box tells its owner)
//   win_probe checked CAPTION ID           "1" or "0": a check box's state
int windowRect(HWND window, Output& out) {
    RECT rect{};
    GetWindowRect(window, &rect);
    out.line(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
             " " + std::to_string(rect.bottom - rect.top));
    return kOk;
}

HWND controlOf(HWND window, const std::wstring& idText) {
    long long id = 0;
    if (!parseNumber(idText, id)) return nullptr;
    HWND control = GetDlgItem(window, static_cast<int>(id));
    if (!control) error(L"no control " + idText);
    return control;
}

int comboItems(HWND combo, Output& out) {
    const auto count = send(combo, CB_GETCOUNT, 0, 0);
    if (!count) return kUnreadable;
    for (int i = 0; i < *count; ++i) {
        const auto length = send(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (!length || *length < 0) return kUnreadable;
        std::wstring text(static_cast<size_t>(*length) + 1, L'\0');
        const auto got = send(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        if (!got || *got < 0) return kUnreadable;
        text.resize(static_cast<size_t>(*got));
        out.line(quoted(text));
    }
    const auto picked = send(combo, CB_GETCURSEL, 0, 0);
    if (!picked) return kUnreadable;
    out.line("picked " + std::to_string(*picked));
    return kOk;
}

int pickComboItem(HWND window, HWND combo, const std::wstring& indexText) {
    long long index = 0;
    if (!parseNumber(indexText, index)) return usage();
    const auto picked = send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (!picked || *picked != index) {
        error(L"no item " + indexText);
        return kNotFound;
    }
    return postCommand(window, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int typeText(HWND control, const std::wstring& text) {
    for (wchar_t c : text) {
        if (!send(control, WM_CHAR, static_cast<WPARAM>(c), 1)) return kNoAnswer;
    }
    return kOk;
}

int runControlVerb(HWND window, const std::vector<std::wstring>& args, Output& out) {
    const std::wstring& verb = args[1];
    if (verb == L"rect" && args.size() == 3) return windowRect(window, out);
    const bool known = (verb == L"text" || verb == L"items" || verb == L"checked") ? args.size() == 4
                       : (verb == L"pick" || verb == L"type" || verb == L"settext") ? args.size() == 5
                                                                                    : false;
    if (!known) return -1;
    HWND control = controlOf(window, args[3]);
    if (!control) return kNotFound;
    if (verb == L"text") {
        std::wstring text(kTextChars * 8, L'\0');
        const auto got = send(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        if (!got) return kUnreadable;
        text.resize(static_cast<size_t>(*got));
        out.line(quoted(text));
        return kOk;
    }
    if (verb == L"items") return comboItems(control, out);
    if (verb == L"checked") {
        const auto state = send(control, BM_GETCHECK, 0, 0);
        if (!state) return kUnreadable;
        out.line(*state == BST_CHECKED ? "1" : "0");
        return kOk;
    }
    if (verb == L"pick") return pickComboItem(window, control, args[4]);
    if (verb == L"settext") {
        if (!send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[4].c_str())).value_or(0)) return kUnreadable;
        return kOk;
    }
    return typeText(control, args[4]);
}

constexpr int kNoSuchVerb = -1;

int runShellVerb(HWND window, const std::vector<std::wstring>& args, Output& out) {
    const std::wstring& verb = args[1];
    if ((verb == L"check" && args.size() == 5) || verb == L"select" ||
        ((verb == L"rclick" || verb == L"dblclick") && args.size() == 4))
        return listItemVerb(window, args);
    if (verb == L"popup" && args.size() == 3) return readPopup(window, out);
    if (verb == L"post" && args.size() == 6) return postMessage(window, args);
    if (verb == L"answer" && args.size() == 5) return answerMessageBox(window, args[3], args[4]);
    if (verb == L"tray" && args.size() == 4) return trayIconState(window, args[3], out);
    if (verb == L"taskbar-restart" && args.size() == 4) return taskbarRestart(window, args[3]);
    return kNoSuchVerb;
}

//   win_probe enabled CAPTION              "1" or "0": whether the window takes input (a modal window disables its owner)
int windowEnabled(HWND window, Output& out) {
    out.line(IsWindowEnabled(window) ? "1" : "0");
    return kOk;
}

//   win_probe control-enabled CAPTION ID   "1" or "0": whether the control takes input
int controlEnabled(HWND window, const std::wstring& idText, Output& out) {
    HWND control = controlOf(window, idText);
    if (!control) return kNotFound;
    out.line(IsWindowEnabled(control) ? "1" : "0");
    return kOk;
}

int run(const std::vector<std::wstring>& args, Output& out) {
    if (args.size() < 3) return usage();
    const std::wstring& verb = args[1];
    HWND window = findTopLevel(args[2]);
    if (!window) {
        error(L"no window " + args[2]);
        return kNotFound;
    }
    if (verb == L"find" && args.size() == 3) {
        out.line(IsWindowVisible(window) ? "visible" : "hidden");
        return kOk;
    }
    if (verb == L"enabled" && args.size() == 3) return windowEnabled(window, out);
    if (verb == L"control-enabled" && args.size() == 4) return controlEnabled(window, args[3], out);
    if (verb == L"dump" && args.size() == 3) return dump(window, out);
    if (verb == L"menu" && args.size() == 3) {
        const MenuRead menu = readMenuInProcess(window, nullptr);
        if (!menu.ok) return kUnreadable;
        printMenu(menu, out);
        return kOk;
    }
    if (verb == L"list" && args.size() == 3) return listRows(window, out);
    if (verb == L"threads" && args.size() == 3) return threadCount(window, out);
    if (verb == L"resources" && args.size() == 3) return processResources(window, out);
    if (verb == L"dialogs" && args.size() == 3) return processDialogs(window, out);
    if (const int code = runShellVerb(window, args, out); code != kNoSuchVerb) return code;
    if (const int code = runControlVerb(window, args, out); code != kNoSuchVerb) return code;
    if (verb == L"command" && args.size() == 4) {
        wchar_t* end = nullptr;
        const unsigned long id = wcstoul(args[3].c_str(), &end, 10);
        if (args[3].empty() || *end || id > 0xFFFF) return usage();
        return postCommand(window, MAKEWPARAM(id, 0), 0);
    }
    if (verb == L"menu-command" && args.size() >= 4)
        return menuCommand(window, std::vector<std::wstring>(args.begin() + 3, args.end()));
    if (verb == L"click" && args.size() == 4) return clickButton(window, args[3]);
    if (verb == L"ping" && args.size() == 4) {
        wchar_t* end = nullptr;
        const unsigned long ms = wcstoul(args[3].c_str(), &end, 10);
        if (args[3].empty() || *end || ms == 0 || ms > 600000) return usage();
        return ping(window, static_cast<UINT>(ms), out);
    }
    if (verb == L"pings" && args.size() == 5) {
        wchar_t* end = nullptr;
        const unsigned long ms = wcstoul(args[3].c_str(), &end, 10);
        if (args[3].empty() || *end || ms == 0 || ms > 600000) return usage();
        return pingWhileFileExists(window, static_cast<UINT>(ms), args[4], out);
    }
    return usage();
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kUsage;
    const std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    Output out;
    const int code = run(args, out);
    out.flush();
    return code;
}
