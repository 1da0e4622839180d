/*
 * Answers folder searches and file probes with Win32 calls. Patterns and paths are widened on the
 * way in, and found names go back through narrowPath. The searches share UniqueFind, which closes
 * the search handle on every way out, while the two probes work from the path and keep no handle.
 */
#include "platform/file_probe.h"

#include <windows.h>

#include "platform/codepage.h"

namespace platform {
namespace {

// Owns one search handle, which needs FindClose rather than CloseHandle. Copying is deleted
// because two owners would close it twice. A failed search is marked by INVALID_HANDLE_VALUE, not
// null.
class UniqueFind {
public:
    explicit UniqueFind(HANDLE h) : handle(h) {}
    ~UniqueFind() {
        if (valid()) FindClose(handle);
    }
    UniqueFind(const UniqueFind&) = delete;
    UniqueFind& operator=(const UniqueFind&) = delete;
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle; }

private:
    HANDLE handle;
};

}  // namespace

std::string firstFileMatching(const std::string& pattern) {
    WIN32_FIND_DATAW data = {};
    UniqueFind find(FindFirstFileW(widen(pattern).c_str(), &data));
    if (!find.valid()) return {};
    return narrowPath(data.cFileName);
}

std::vector<std::string> foldersMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data = {};
    UniqueFind find(FindFirstFileExW(widen(pattern).c_str(), FindExInfoBasic, &data, FindExSearchLimitToDirectories,
                                     nullptr, 0));
    if (!find.valid()) return names;
    // The opening call has already filled data with the first match, so it is handled before
    // FindNextFileW overwrites it.
    do {
        // The directory limit is only a hint to the file system.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(narrowPath(data.cFileName));
    } while (FindNextFileW(find.get(), &data));
    return names;
}

std::vector<std::string> entriesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data = {};
    UniqueFind find(FindFirstFileW(widen(pattern).c_str(), &data));
    if (!find.valid()) return names;
    do {
        names.push_back(narrowPath(data.cFileName));
    } while (FindNextFileW(find.get(), &data));
    return names;
}

bool fileRefusesRename(const std::string& path) {
    const std::wstring wide = widen(path);
    return MoveFileW(wide.c_str(), wide.c_str()) == 0;
}

bool fileLastWriteTime(const std::string& path, LocalDateTime& time) {
    // Reads the directory entry, so a file held open without sharing still answers.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME local = {};
    SYSTEMTIME t = {};
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return false;
    // Reached only when both conversions worked; on failure the caller's time stays as it was.
    time = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    return true;
}

}  // namespace platform
