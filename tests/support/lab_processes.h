// Ends the emulator stand-ins a lab test started, so that a test that fails
// half way leaves no running instance behind for the tests after it (and no
// process holding the test's output open).
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <initializer_list>
#include <string>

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

inline void endLabInstances() {
    endProcessesNamed({L"dnplayer.exe", L"MEmu.exe", L"Nox.exe"});
}

}  // namespace labtest
