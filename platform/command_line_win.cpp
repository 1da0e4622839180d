#include "platform/command_line.h"

#include <windows.h>

#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/program_folder.h"

namespace platform {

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
    const std::string tempPath = newTempFile();
    if (tempPath.empty()) return {};
    std::string output;
    if (runHidden(captureCommandLine(command, tempPath), workingFolder, true)) readWholeFile(tempPath, output);
    deleteFile(tempPath);
    return output;
}

}  // namespace platform
