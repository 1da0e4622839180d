// Host build: the same calls on POSIX files, "\" read as "/".
#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_path.h"

namespace platform {

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(hostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileReader::open(const std::string& path) {
    // Drops the previous file first, so after a failed open the reader is closed rather than still
    // on the old file.
    close();
    int f = ::open(hostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return false;
    struct stat st;
    // open() succeeds on a folder here, unlike CreateFileW without backup semantics.
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(f);
        return false;
    }
    fd = f;
    return true;
}

bool FileReader::isOpen() const {
    return fd >= 0;
}

std::int64_t FileReader::length() const {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool FileReader::seek(std::int64_t offset) {
    if (fd < 0 || offset < 0) return false;
    return lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

std::string FileReader::read(std::size_t count) {
    std::string bytes;
    if (fd < 0) return bytes;
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(fd, bytes.data() + done, count - done);
        // A signal may interrupt the call before any byte arrives; that is no failure, so it is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    // Cuts the buffer to what arrived: with 4 bytes left, a request for 10 reads 4, then 0, and
    // returns 4. An error midway also returns the bytes read before it.
    bytes.resize(done);
    return bytes;
}

void FileReader::close() {
    if (fd >= 0) ::close(fd);
    // Resetting to -1 lets close() run again, as the destructor does, without closing a descriptor
    // number reused elsewhere.
    fd = -1;
}

}  // namespace platform
