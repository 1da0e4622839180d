// MEmu launcher stand-in: "MEmuConsole.exe NAME" starts MEmu.exe for the
// machine and returns without waiting for it.
#include "lab/lab_common.h"

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring name = lab::parameterText();
    if (name.empty()) return 1;
    std::wstring folder = lab::exeFolder();
    std::wstring commandLine = L"\"" + folder + L"MEmu.exe\" \"" + name + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR when the new
    // process dies in its own start-up; the real launcher does not fail so.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        std::wstring line = commandLine;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi);
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    if (!started) return 1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
