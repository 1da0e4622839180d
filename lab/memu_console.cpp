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
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return 1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
