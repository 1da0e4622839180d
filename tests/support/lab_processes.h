// Ends the emulator stand-ins a lab test started, so that a test that fails
// half way leaves no running instance behind for the tests after it (and no
// process holding the test's output open).
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace labtest {

// Ends every process of this prefix whose module is one of names and waits
// for each to be gone.
inline void endProcessesNamed(std::initializer_list<const wchar_t*> names) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        for (const wchar_t* name : names) {
            if (_wcsicmp(entry.szExeFile, name) != 0) continue;
            HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
            if (!process) continue;
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

struct Started {
    DWORD id;
    std::wstring exe;
};

// The running processes that this one started, directly or through others
// still running.
inline std::vector<Started> descendants() {
    std::vector<PROCESSENTRY32W> all;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        all.push_back(entry);
    CloseHandle(snapshot);
    std::vector<Started> found;
    std::vector<DWORD> parents = {GetCurrentProcessId()};
    for (size_t i = 0; i < parents.size(); ++i) {
        for (const auto& e : all) {
            // Wine starts its desktop process below whichever process first needs it.
            if (_wcsicmp(e.szExeFile, L"explorer.exe") == 0) continue;
            if (e.th32ParentProcessID == parents[i] && e.th32ProcessID != parents[i]) {
                found.push_back({e.th32ProcessID, e.szExeFile});
                parents.push_back(e.th32ProcessID);
            }
        }
    }
    return found;
}

inline void endLabInstances() {
    endProcessesNamed({L"dnplayer.exe", L"MEmu.exe", L"Nox.exe"});
}

}  // namespace labtest
