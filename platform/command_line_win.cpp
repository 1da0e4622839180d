#include "platform/command_line.h"

#include <windows.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace platform {
namespace {

// A fresh, empty file in the temporary folder; "" when none can be made.
std::string freshTempFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) return {};
    wchar_t file[MAX_PATH] = {};
    if (GetTempFileNameW(folder, L"mnq", 0, file) == 0) return {};
    return narrow(file);
}

}  // namespace

bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait) {
    std::wstring line = widen(commandLine);
    std::vector<wchar_t> mutableLine(line.begin(), line.end());
    mutableLine.push_back(L'\0');
    const std::wstring folder = widen(workingFolder);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        workingFolder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return false;
    }
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

std::string runCommandCapture(const std::string& command, const std::string& workingFolder) {
    const std::string tempPath = freshTempFile();
    if (tempPath.empty()) return {};
    std::string output;
    if (runHidden(captureCommandLine(command, tempPath), workingFolder, true)) readWholeFile(tempPath, output);
    deleteFile(tempPath);
    return output;
}

}  // namespace platform
