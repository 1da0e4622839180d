// Reading a file piece by piece, for files too large to hold in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// True when path names an existing folder.
bool isFolder(const std::string& path);

// One file open for reading; closed when the reader goes.
class FileReader {
public:
    FileReader() = default;
    ~FileReader() { close(); }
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

private:
#ifdef _WIN32
    void* handle = nullptr;
#else
    int fd = -1;
#endif
};

}  // namespace platform
