/*
 * Finds the executable's folder, creates temporary files and copies out embedded resources through
 * Win32 calls. Paths come back as wide text and are narrowed before they are returned.
 */
#include "platform/program_folder.h"

#include <windows.h>

#include <vector>

#include "platform/codepage.h"

namespace platform {

std::string programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A truncated path returns the full buffer size, so only a smaller n proves it complete;
        // otherwise the buffer doubles, from 260 to 520 and so on.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            return narrowPath(path.substr(0, path.find_last_of(L'\\')));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string newTempFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // A result above MAX_PATH is the size needed, not a length written.
    if (n == 0 || n > MAX_PATH) return {};
    wchar_t file[MAX_PATH] = {};
    // Unique 0: the name is taken by creating the file, so no other caller gets it.
    if (GetTempFileNameW(folder, L"mnq", 0, file) == 0) return {};
    return narrowPath(file);
}

bool programResource(int id, std::string& bytes) {
    bytes.clear();
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    // Copied by size, so zero bytes inside the resource are kept.
    bytes.assign(static_cast<const char*>(data), SizeofResource(nullptr, found));
    return true;
}

}  // namespace platform
