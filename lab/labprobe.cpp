// Looks at the stand-ins from outside, for the lab self-test. Waits are polls
// bounded by the given milliseconds; exit status 0 means the condition held.
//   window CLASS TITLE MS      a visible top-level window with exactly that class
//                              and title appears; prints "HWND PID MODULE"
//   nowindow CLASS TITLE MS    no such window is left
//   child HWND CLASS TITLE     a descendant with that class and title; prints its HWND
//   rect HWND                  prints "LEFT TOP WIDTH HEIGHT"
//   drag HWND X0 Y0 X1 Y1      posts a left press at X0,Y0 and a release at X1,Y1
//   disk PATH locked|free MS   renaming the file onto itself fails (locked) or works
//   age PATH                   seconds since the file's last write
//   run DIR MS COMMANDLINE     runs the command line hidden in folder DIR and waits
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <thread>

namespace {

struct Match {
    std::wstring className, title;
    HWND found = nullptr;
};

std::wstring classOf(HWND window) {
    wchar_t text[256] = {};
    GetClassNameW(window, text, 256);
    return text;
}

std::wstring titleOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

BOOL CALLBACK matchTop(HWND window, LPARAM lp) {
    auto* m = reinterpret_cast<Match*>(lp);
    if (IsWindowVisible(window) && classOf(window) == m->className && titleOf(window) == m->title) {
        m->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK matchChild(HWND window, LPARAM lp) { return matchTop(window, lp) || true; }

HWND findTop(const std::wstring& className, const std::wstring& title) {
    Match m{className, title};
    EnumWindows(matchTop, reinterpret_cast<LPARAM>(&m));
    return m.found;
}

std::string moduleName(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return "?";
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::string name = "?";
    if (Module32FirstW(snap, &entry)) {
        char narrow[MAX_PATH];
        WideCharToMultiByte(CP_UTF8, 0, entry.szModule, -1, narrow, MAX_PATH, nullptr, nullptr);
        name = narrow;
    }
    CloseHandle(snap);
    return name;
}

template <typename Condition>
bool waitFor(long ms, Condition condition) {
    for (long waited = 0;; waited += 100) {
        if (condition()) return true;
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

HWND handleArg(const wchar_t* text) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(text))); }

LPARAM pointArg(const wchar_t* x, const wchar_t* y) {
    return MAKELPARAM(static_cast<short>(_wtoi(x)), static_cast<short>(_wtoi(y)));
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    // Plain LF: the shell script that reads this splits on it.
    _setmode(_fileno(stdout), _O_BINARY);
    std::wstring verb = argv[1];
    if ((verb == L"window" || verb == L"nowindow") && argc == 5) {
        HWND found = nullptr;
        bool present = verb == L"window";
        bool ok = waitFor(_wtol(argv[4]), [&] { return ((found = findTop(argv[2], argv[3])) != nullptr) == present; });
        if (ok && present) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            std::printf("%lld %lu %s\n", static_cast<long long>(reinterpret_cast<INT_PTR>(found)), pid,
                        moduleName(pid).c_str());
        }
        return ok ? 0 : 1;
    }
    if (verb == L"child" && argc == 5) {
        Match m{argv[3], argv[4]};
        EnumChildWindows(handleArg(argv[2]), matchChild, reinterpret_cast<LPARAM>(&m));
        if (!m.found) return 1;
        std::printf("%lld\n", static_cast<long long>(reinterpret_cast<INT_PTR>(m.found)));
        return 0;
    }
    if (verb == L"rect" && argc == 3) {
        RECT r;
        if (!GetWindowRect(handleArg(argv[2]), &r)) return 1;
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (verb == L"drag" && argc == 7) {
        HWND target = handleArg(argv[2]);
        return PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, pointArg(argv[3], argv[4])) &&
                       PostMessageW(target, WM_LBUTTONUP, 0, pointArg(argv[5], argv[6]))
                   ? 0
                   : 1;
    }
    if (verb == L"disk" && argc == 5) {
        bool wantLocked = std::wstring(argv[3]) == L"locked";
        return waitFor(_wtol(argv[4]), [&] { return !MoveFileW(argv[2], argv[2]) == wantLocked; }) ? 0 : 1;
    }
    if (verb == L"age" && argc == 3) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(argv[2], GetFileExInfoStandard, &data)) return 1;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER a{{now.dwLowDateTime, now.dwHighDateTime}};
        ULARGE_INTEGER b{{data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime}};
        std::printf("%lld\n", (static_cast<long long>(a.QuadPart) - static_cast<long long>(b.QuadPart)) / 10000000);
        return 0;
    }
    if (verb == L"run" && argc == 5) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION pi{};
        std::wstring commandLine = argv[4];
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, argv[2],
                            &si, &pi))
            return 1;
        DWORD waited = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(_wtol(argv[3])));
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return waited == WAIT_OBJECT_0 ? 0 : 1;
    }
    return 2;
}
