#include "lab/lab_common.h"

#include <cwctype>
#include <vector>

namespace lab {
namespace {

std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// "C:\lab\Tool.exe" gives "tool". Only the last dot is cut at, so "a.b.exe" gives "a.b".
std::wstring ownName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    name = name.substr(name.find_last_of(L'\\') + 1);
    const size_t dot = name.rfind(L'.');
    return lowered(dot == std::wstring::npos ? name : name.substr(0, dot));
}

// Compares whole names, not parts of them. The name passed in must already be lower case, as
// ownName returns it, because only the list entries are lowered here.
bool namesContain(const std::wstring& names, const std::wstring& name) {
    const wchar_t* separators = L", \t\r\n";
    size_t start = names.find_first_not_of(separators);
    while (start != std::wstring::npos) {
        const size_t end = names.find_first_of(separators, start);
        if (lowered(names.substr(start, end - start)) == name) return true;
        // After the last entry end is npos, so this search finds nothing and the loop stops.
        start = names.find_first_not_of(separators, end);
    }
    return false;
}

}  // namespace

std::wstring exeFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A path that does not fit fills the buffer and returns its full size, so only a smaller
        // count proves the path is whole. Otherwise the buffer doubles and the call is repeated.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            return path.substr(0, path.find_last_of(L'\\') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring parameterText() {
    const wchar_t* p = GetCommandLineW();
    bool quoted = false;
    // Blanks inside quotes belong to the program name: for "C:\My Lab\dnplayer.exe" index=3 the
    // scan stops after the closing quote, leaving index=3.
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
        if (*p == L'"') quoted = !quoted;
    }
    std::wstring rest(p);
    auto first = rest.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    rest = rest.substr(first, rest.find_last_not_of(L" \t") - first + 1);
    // The size test keeps a lone quote character from being taken as both ends of a pair.
    if (rest.size() >= 2 && rest.front() == L'"' && rest.back() == L'"') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Characters the code page lacks are replaced without an error. The last two arguments must stay
// null, since the call fails for CP_UTF8 otherwise.
std::string toCodePage(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string readFileBytes(const std::wstring& path) {
    // Sharing everything lets other processes go on writing, renaming or deleting the file during
    // the read. A disk held by holdDisk still cannot be opened.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string out;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
    CloseHandle(file);
    return out;
}

// With the text <a id="1"/><b id="2"/>, attr id and after <b, the search starts at the second
// element and returns 2.
std::string attributeValue(const std::string& text, const std::string& attr, const std::string& after) {
    size_t from = 0;
    if (!after.empty()) {
        from = text.find(after);
        if (from == std::string::npos) return {};
    }
    const std::string marker = attr + "=\"";
    size_t start = text.find(marker, from);
    if (start == std::string::npos) return {};
    start += marker.size();
    size_t end = text.find('"', start);
    if (end == std::string::npos) return {};
    return text.substr(start, end - start);
}

std::wstring firstDisk(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.vmdk").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    // The search reports the bare file name, so the folder is put back in front.
    return folder + found.cFileName;
}

HANDLE holdDisk(const std::wstring& path) {
    if (path.empty()) return INVALID_HANDLE_VALUE;
    // A lock probe (a rename of the image onto itself) holds the image open
    // for a moment, and an open without sharing fails meanwhile; a running
    // instance holds it for good. So a refusal is tried again for a while.
    const ULONGLONG end = GetTickCount64() + 2000;
    HANDLE disk = INVALID_HANDLE_VALUE;
    for (;;) {
        disk = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (disk != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount64() >= end)
            break;
        Sleep(10);
    }
    if (disk == INVALID_HANDLE_VALUE) return disk;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SetFileTime(disk, nullptr, nullptr, &now);
    return disk;
}

bool diskHeld(const std::wstring& path) {
    // The probe shares everything, so it does not itself object to other openers' access. A
    // missing file fails with another error and counts as not held.
    HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        // Closed at once, because a holdDisk call would fail while the probe is open.
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool appendLine(const std::wstring& path, const std::string& line) {
    // Wine appends by taking the file's size and writing there, so two
    // processes appending at once can write over each other's line (measured:
    // 50 starts at once left 48 lines). The named mutex makes them take turns.
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\lab-append-line");
    if (!turn) return false;
    const DWORD waited = WaitForSingleObject(turn, 30000);
    bool ok = false;
    // An abandoned mutex means its last owner ended without releasing it. This process owns it
    // now, so it may write and must release it. After a 30-second timeout nothing is written and
    // the result is false.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const std::string bytes = line + "\r\n";
            DWORD written = 0;
            ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
            CloseHandle(file);
        }
        // Released only when owned, and after the file is closed, so the next process finds the
        // finished line.
        ReleaseMutex(turn);
    }
    CloseHandle(turn);
    return ok;
}

void writeOut(const std::string& bytes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    // A program without a console or redirection may have no output handle; the bytes are then
    // dropped.
    if (out != nullptr && out != INVALID_HANDLE_VALUE && !bytes.empty())
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

HWND openWindow(const wchar_t* className, const std::wstring& title, WNDPROC proc, int width, int height,
                DWORD style, int x, int y) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    // Registering the same class again fails harmlessly and the first registration stays in force,
    // including its window procedure.
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, className, title.c_str(), style, x, y, width, height,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (window) ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

void hangWhenAsked() {
    wchar_t value[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"MNQ_LAB_HANG", value, 1024);
    // Zero means unset or empty; 1024 or more means the value did not fit. Neither causes a hang,
    // and names[0] below is sure to exist.
    if (n == 0 || n >= 1024) return;
    std::wstring names = value;
    // An unreadable names file gives an empty list, so the program carries on.
    if (names[0] == L'@') names = fromUtf8(readFileBytes(names.substr(1)));
    if (namesContain(names, ownName())) Sleep(INFINITE);
}

int runMessageLoop(HANDLE stop) {
    MSG msg;
    for (;;) {
        DWORD count = stop ? 1 : 0;
        DWORD woke = MsgWaitForMultipleObjects(count, stop ? &stop : nullptr, FALSE, INFINITE, QS_ALLINPUT);
        // Without a stop handle, WAIT_OBJECT_0 means that messages arrived, hence the test of stop
        // first.
        if (stop && woke == WAIT_OBJECT_0) return 0;
        // The queue is emptied before waiting again, since the wait wakes only for new input, not
        // for messages already seen and left behind.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace lab
