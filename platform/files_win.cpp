#include "platform/files.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {

// True for folders as well as files; a path whose attributes cannot be read counts as missing.
bool fileExists(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    // The first test must stay: INVALID_FILE_ATTRIBUTES has every bit set, so a missing path would
    // otherwise pass the directory test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates one level only, and returns false when the folder is already there or its parent is
// missing.
bool createFolder(const std::string& path) {
    return CreateDirectoryW(widen(path).c_str(), nullptr) != 0;
}

bool createEmptyFile(const std::string& path) {
    // OPEN_ALWAYS keeps the contents of a file that already exists, so the call then succeeds
    // without emptying it.
    UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Sharing write access lets the open succeed while another program has the file open for
    // writing, provided that program shares reading.
    UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file at once, so a later failure leaves only the part
    // written so far. Other programs may read meanwhile but not write.
    UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB per call: 2.5 MiB goes out as 1, 1 and 0.5 MiB when each write is
        // complete. A shorter write just advances done by what was taken.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        // Zero bytes written counts as failure, since the loop would otherwise never end.
        if (!WriteFile(file.get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

bool deleteFile(const std::string& path) {
    return DeleteFileW(widen(path).c_str()) != 0;
}

std::string appDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    std::string folder = narrowPath(path);
    // Without this check a failed conversion would return "\", which names the root of the current
    // drive. A good result ends in a backslash, so a file name can be appended directly.
    if (folder.empty()) return {};
    return folder + "\\";
}

struct FileReader::Native {
    UniqueHandle file;
};

FileReader::FileReader() = default;

// Defined below Native, where that type is complete; destroying an open reader closes its handle.
FileReader::~FileReader() = default;

bool FileReader::open(const std::string& path) {
    // The old file is given up first, so a failed open leaves the reader closed rather than on the
    // previous file.
    close();
    UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    // Device names (NUL, COM1, CON) open as well; only disk files are read.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    native = std::make_unique<Native>(std::move(file));
    return true;
}

bool FileReader::isOpen() const {
    return native != nullptr;
}

std::int64_t FileReader::length() const {
    LARGE_INTEGER size;
    if (!native || !GetFileSizeEx(native->file.get(), &size)) return -1;
    return size.QuadPart;
}

// Offsets count from the start of the file. Windows accepts one past the end, and the next read
// then returns nothing.
bool FileReader::seek(std::int64_t offset) {
    if (!native || offset < 0) return false;
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(native->file.get(), to, nullptr, FILE_BEGIN) != 0;
}

// Reads on from the current position and returns fewer bytes at the end of the file or on an
// error: asking for 100 with 30 left gives 30. The full count is allocated beforehand.
std::string FileReader::read(std::size_t count) {
    std::string bytes;
    if (!native) return bytes;
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        // ReadFile takes a 32-bit count, so a larger request is split into pieces of at most 1
        // GiB.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(native->file.get(), bytes.data() + done, chunk, &got, nullptr) || got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void FileReader::close() {
    native.reset();
}

// Returns the bare name of the first match, which may be a folder. The optional answered flag
// separates "nothing matches" (true) from "the search itself failed" (false), as both return an
// empty string.
std::string firstFileMatching(const std::string& pattern, bool* answered) {
    WIN32_FIND_DATAW data = {};
    UniqueFind find(FindFirstFileW(widen(pattern).c_str(), &data));
    if (!find.valid()) {
        const DWORD error = GetLastError();
        if (answered) *answered = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {};
    }
    if (answered) *answered = true;
    return narrowPath(data.cFileName);
}

std::vector<std::string> foldersMatching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data = {};
    // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
    UniqueFind find(FindFirstFileExW(widen(pattern).c_str(), FindExInfoBasic, &data, FindExSearchLimitToDirectories,
                                     nullptr, 0));
    if (!find.valid()) return names;
    do {
        // The directory limit is only a hint to the file system.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(narrowPath(data.cFileName));
    } while (FindNextFileW(find.get(), &data));
    return names;
}

// Returns names without their folder, files and folders alike; a pattern ending in "\*" can also
// yield "." and "..".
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

// Renames the file to its own name, which changes nothing but needs the same access as a real
// rename. A program holding it open without delete sharing makes this fail; so does a missing
// file.
bool fileRefusesRename(const std::string& path) {
    const std::wstring wide = widen(path);
    return MoveFileW(wide.c_str(), wide.c_str()) == 0;
}

namespace {

// A FILETIME counts steps of 100 nanoseconds.
constexpr std::uint64_t kTicksPerSecond = 10000000;

std::uint64_t ticksOf(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

FileStamp fileStamp(const std::string& path) {
    // Answered from the directory entry: no open, and under Wine no request to its server.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    FileStamp stamp;
    // Before the query: a write that the stamp misses then lies after it.
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    stamp.takenAt = ticksOf(now);
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    stamp.writeTime = ticksOf(data.ftLastWriteTime);
    return stamp;
}

bool stampIsSettled(const FileStamp& stamp, int seconds) {
    if (!stamp.exists) return true;
    return stamp.writeTime + static_cast<std::uint64_t>(seconds) * kTicksPerSecond < stamp.takenAt;
}

// Gives the time in the local time zone; the output is left untouched on failure.
bool fileLastWriteTime(const std::string& path, LocalDateTime& time) {
    // Reads the directory entry, so a file held open without sharing still answers.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME local = {};
    SYSTEMTIME t = {};
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return false;
    time = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    return true;
}

std::string programFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A result that fills the buffer was cut off, so only a smaller n is a whole path;
        // otherwise the buffer doubles, 260 to 520 and so on.
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            // Drops the last backslash too: "C:\app\x.exe" gives "C:\app", unlike appDataFolder.
            return narrowPath(path.substr(0, path.find_last_of(L'\\')));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string newTempFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // When the buffer is too small, the call returns the size it needs, which is above MAX_PATH.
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
    // The resource memory belongs to the loaded module and is not freed here; the caller gets a
    // copy.
    bytes.assign(static_cast<const char*>(data), SizeofResource(nullptr, found));
    return true;
}

}  // namespace platform
