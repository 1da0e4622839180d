// Files and folders on GBK path texts ("\" separated, as the rest of the system
// writes them): whole files, piecewise reads, folder searches, the probes of
// other programs' files, and the program's own folder, temporary files and
// embedded files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {

bool fileExists(const std::string& path);
// True when path names an existing folder.
bool isFolder(const std::string& path);
// Creates one folder level; false when it fails (it exists already, say).
bool createFolder(const std::string& path);
// Creates an empty file, or truncates nothing when it exists; false on failure.
bool createEmptyFile(const std::string& path);
bool readWholeFile(const std::string& path, std::string& bytes);
bool writeWholeFile(const std::string& path, const std::string& bytes);
bool deleteFile(const std::string& path);

// The roaming application-data folder with a trailing backslash, "" when unknown.
std::string appDataFolder();

// One file open for reading piece by piece, for files too large to hold in
// memory; closed when the reader goes.
class FileReader {
public:
    FileReader();
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool open(const std::string& path);
    bool isOpen() const;
    // -1 when no file is open.
    std::int64_t length() const;
    // Offset from the start; past the end is allowed (reads then bring nothing).
    bool seek(std::int64_t offset);
    // Up to count bytes; fewer at the end of the file, none past it or on failure.
    std::string read(std::size_t count);
    void close();

    struct Native;

private:
    std::unique_ptr<Native> native;  // the open file; none when closed
};

// The name (without folder) of the first entry matching pattern, such as
// "C:\x\*.vmdk", in the file system's order; "" when none matches. answered,
// when given, tells whether the search ran (a missing folder counts): false
// when it failed, out of handles say, and "" means nothing.
std::string firstFileMatching(const std::string& pattern, bool* answered = nullptr);

// Names of the folders matching pattern, such as "C:\x\vms\*", in the file
// system's order ("." and ".." included when the pattern matches them).
std::vector<std::string> foldersMatching(const std::string& pattern);

// Names of every entry matching pattern, files and folders, in the file
// system's order.
std::vector<std::string> entriesMatching(const std::string& pattern);

// True when renaming the file onto its own path fails: another process holds it
// open without delete sharing, or it is missing. A rename that succeeds changes
// nothing.
bool fileRefusesRename(const std::string& path);

// Size and last-write time of a file or folder, read without opening it. Equal
// stamps of one path mean nothing was written there in between, as long as the
// write time was settled when the first was taken.
struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;  // 100 ns ticks since 1601, UTC
    // When the stamp was read, on the same clock; not part of what it stamps.
    std::uint64_t takenAt = 0;

    bool operator==(const FileStamp& other) const {
        return exists == other.exists && size == other.size && writeTime == other.writeTime;
    }
};
FileStamp fileStamp(const std::string& path);
// True for a missing file, and when the write time lies more than the given
// seconds before the stamp was taken (two are enough for a later write to get a
// later time): what was read after the stamp then holds every write of that
// time. A write time ahead of the stamp is never settled.
bool stampIsSettled(const FileStamp& stamp, int seconds = 2);

// The last-write time in local time; false when it cannot be read.
bool fileLastWriteTime(const std::string& path, LocalDateTime& time);

// The folder of the running executable, without a trailing backslash.
std::string programFolder();

// A new, empty file in the temporary folder, its name unique for this call
// (also across threads and processes); "" when none can be made.
std::string newTempFile();

// The bytes of an RCDATA resource of the executable; false when it has none.
bool programResource(int id, std::string& bytes);

}  // namespace platform
