/*
 * Reads disk files piece by piece through one Win32 handle, with null meaning that nothing is
 * open. open() closes the earlier file and stores the new handle only after its checks, so the
 * other calls need to test for null alone. seek() and read() share the handle's file position,
 * which each read moves forward.
 */
#include "platform/file_reader.h"

#include <windows.h>

#include <algorithm>

#include "platform/codepage.h"

namespace platform {

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileReader::open(const std::string& path) {
    close();
    // Others may go on reading and writing the file, but without delete sharing they cannot delete
    // or rename it while it is open here.
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Device names (NUL, COM1, CON) open as well; only disk files are read.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return false;
    }
    handle = h;
    return true;
}

bool FileReader::isOpen() const {
    return handle != nullptr;
}

std::int64_t FileReader::length() const {
    LARGE_INTEGER size;
    if (!handle || !GetFileSizeEx(handle, &size)) return -1;
    return size.QuadPart;
}

bool FileReader::seek(std::int64_t offset) {
    if (!handle || offset < 0) return false;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

std::string FileReader::read(std::size_t count) {
    std::string bytes;
    if (!handle) return bytes;
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        // ReadFile takes a 32-bit count. Uncapped, a request for 4294967296 bytes would be cast to
        // 0; capped, it goes out in pieces of 1073741824.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(handle, bytes.data() + done, chunk, &got, nullptr) || got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void FileReader::close() {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace platform
