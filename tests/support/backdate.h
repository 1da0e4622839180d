// Moves a file's last-write time back, as if it was written long ago.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/time.h>
#endif

// Sets a file's last-write time to the given number of seconds before now.
inline void backdate(const std::string& path, long long seconds) {
#ifdef _WIN32
    HANDLE file = CreateFileW(platform::widen(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // folders too
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= static_cast<ULONGLONG>(seconds) * 10000000ULL;
    FILETIME then{t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
    CloseHandle(file);
#else
    timeval now;
    gettimeofday(&now, nullptr);
    timeval times[2] = {now, now};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimes(TempFolder::nativePath(path).c_str(), times), 0);
#endif
}
