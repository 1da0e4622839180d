// Test equipment of the device tests: lab programs started and ended by the
// test itself, bounded waits, and a temporary folder of the test's own.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

#include "platform/codepage.h"
#include "tests/support/wait_for.h"

namespace devlab {

// Where lab-device-setup.sh installs the device stand-ins.
inline const std::string kLabDeviceFolder = "C:\\lab\\device\\";

// A child process of the test, ended by its own handle when the owner goes.
class LabProcess {
public:
    LabProcess() = default;
    explicit LabProcess(const std::string& commandLine) {
        std::wstring line = platform::widen(commandLine);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &info)) {
            process = info.hProcess;
            CloseHandle(info.hThread);
        }
    }
    ~LabProcess() { stop(); }
    LabProcess(const LabProcess&) = delete;
    LabProcess& operator=(const LabProcess&) = delete;
    LabProcess& operator=(LabProcess&& other) noexcept {
        stop();
        process = other.process;
        other.process = nullptr;
        return *this;
    }
    bool started() const { return process != nullptr; }
    void stop() {
        if (!process) return;
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
        process = nullptr;
    }

private:
    HANDLE process = nullptr;
};

using ::waitFor;

// Points TMP and TEMP of this process (and so of every command it runs) at a
// fresh folder, so that what the code under test leaves there can be counted.
inline std::string usePrivateTempFolder(const std::string& tag) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    std::wstring folder = std::wstring(temp) + L"mnq-" + platform::widen(tag) + L"-" +
                          std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    return platform::narrow(folder) + "\\";
}

// Names of the files directly in folder (which ends with a backslash).
inline int countFiles(const std::string& folder, const std::string& pattern = "*") {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(platform::widen(folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return n;
}

}  // namespace devlab
