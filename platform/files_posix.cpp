// Host build: the same calls on POSIX files, "\" read as "/"; fnmatch patterns
// stand in for the Windows ones. POSIX has no sharing modes, so only a missing
// file refuses the rename. The tests run from the build folder.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// Works on its own copy, so the caller's path keeps its backslashes.
std::string hostPath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// Calls visit(name, isFolder) for each entry matching pattern until it returns false.
template <typename Visit>
bool forEachMatch(const std::string& pattern, Visit visit) {
    // Splits at the last slash: "C:\x\*.vmdk" gives the folder "C:/x" and the mask "*.vmdk".
    // Without a slash the mask applies to the current folder.
    const std::string p = hostPath(pattern);
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    // A missing folder is a valid answer, "no match", and returns true. Other errors, such as
    // running out of descriptors, return false because nothing was learned.
    if (!dir) return errno == ENOENT || errno == ENOTDIR;
    while (dirent* entry = readdir(dir)) {
        if (fnmatch(mask.c_str(), entry->d_name, 0) != 0) continue;
        struct stat st;
        const bool isFolder = stat((folder + "/" + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // Stopping early still passes closedir and counts as a completed search.
        if (!visit(std::string(entry->d_name), isFolder)) break;
    }
    closedir(dir);
    return true;
}

}  // namespace

// A folder counts as well, since only the success of stat is tested.
bool fileExists(const std::string& path) {
    struct stat st;
    return stat(hostPath(path).c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(hostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool createFolder(const std::string& path) {
    // The process's umask may narrow 0755. mkdir makes the last level only, so the parent must
    // exist.
    return mkdir(hostPath(path).c_str(), 0755) == 0;
}

bool createEmptyFile(const std::string& path) {
    // Append mode creates a missing file but leaves the content of an existing one alone; "wb"
    // would empty it.
    std::FILE* f = std::fopen(hostPath(path).c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    // Cleared before opening, so a failed read never leaves the caller with old content.
    bytes.clear();
    std::ifstream in(hostPath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(hostPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool deleteFile(const std::string& path) {
    return std::remove(hostPath(path).c_str()) == 0;
}

// Tests point APPDATA at a folder of their own.
std::string appDataFolder() {
    const char* dir = std::getenv("APPDATA");
    // An empty APPDATA is treated like an unset one; otherwise the result would be "/", the root
    // folder.
    if (!dir || !*dir) dir = std::getenv("HOME");
    if (!dir || !*dir) return {};
    return std::string(dir) + "/";
}

// Owns one open descriptor and closes it when destroyed. It is built only from a descriptor that
// opened successfully, so the destructor needs no check, and copying is deleted to prevent a
// double close.
struct FileReader::Native {
    explicit Native(int f) : fd(f) {}
    ~Native() { ::close(fd); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    int fd;
};

FileReader::FileReader() = default;

// Defined here, where Native is complete, because destroying the unique_ptr needs its full
// definition; the header only declares it.
FileReader::~FileReader() = default;

bool FileReader::open(const std::string& path) {
    close();
    int f = ::open(hostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (f < 0) return false;
    // Wrapped before the checks so that the early return below closes the descriptor.
    auto opened = std::make_unique<Native>(f);
    struct stat st;
    // open() succeeds on a folder here, unlike CreateFileW without backup semantics.
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    native = std::move(opened);
    return true;
}

bool FileReader::isOpen() const {
    return native != nullptr;
}

std::int64_t FileReader::length() const {
    struct stat st;
    if (!native || fstat(native->fd, &st) != 0) return -1;
    return st.st_size;
}

bool FileReader::seek(std::int64_t offset) {
    if (!native || offset < 0) return false;
    return lseek(native->fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

std::string FileReader::read(std::size_t count) {
    std::string bytes;
    if (!native) return bytes;
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(native->fd, bytes.data() + done, count - done);
        // An interrupted call is repeated; zero bytes, the end of the file, or another error ends
        // the loop with what has arrived so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

void FileReader::close() {
    native.reset();
}

std::string firstFileMatching(const std::string& pattern, bool* answered) {
    std::string first;
    const bool searched = forEachMatch(pattern, [&](const std::string& name, bool) {
        first = name;
        return false;
    });
    // Separates an empty result that means "no match" from one where the folder could not be
    // searched. A null answered is allowed.
    if (answered) *answered = searched;
    return first;
}

std::vector<std::string> foldersMatching(const std::string& pattern) {
    std::vector<std::string> names;
    forEachMatch(pattern, [&](const std::string& name, bool isFolder) {
        if (isFolder) names.push_back(name);
        return true;
    });
    return names;
}

std::vector<std::string> entriesMatching(const std::string& pattern) {
    std::vector<std::string> names;
    forEachMatch(pattern, [&](const std::string& name, bool) {
        names.push_back(name);
        return true;
    });
    return names;
}

bool fileRefusesRename(const std::string& path) {
    const std::string p = hostPath(path);
    return std::rename(p.c_str(), p.c_str()) != 0;
}

namespace {

// One tick is 100 ns, so a second holds ten million; the nanosecond part is divided by 100 to
// match.
constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::uint64_t kUnixEpochSeconds = 11644473600;  // 1601 to 1970

// Shifts Unix time to the 1601 origin that FileStamp uses. One second and 500 ns after the start
// of 1970 becomes (1 + 11644473600) * 10000000 + 5 = 116444736010000005.
std::uint64_t ticksOf(const timespec& t) {
    return (static_cast<std::uint64_t>(t.tv_sec) + kUnixEpochSeconds) * kTicksPerSecond +
           static_cast<std::uint64_t>(t.tv_nsec) / 100;
}

}  // namespace

FileStamp fileStamp(const std::string& path) {
    FileStamp stamp;
    // Before the query: a write that the stamp misses then lies after it.
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.takenAt = ticksOf(now);
    struct stat st;
    if (stat(hostPath(path).c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    stamp.writeTime = ticksOf(st.st_mtim);
    return stamp;
}

bool stampIsSettled(const FileStamp& stamp, int seconds) {
    if (!stamp.exists) return true;
    return stamp.writeTime + static_cast<std::uint64_t>(seconds) * kTicksPerSecond < stamp.takenAt;
}

bool fileLastWriteTime(const std::string& path, LocalDateTime& time) {
    struct stat st;
    if (stat(hostPath(path).c_str(), &st) != 0) return false;
    std::tm t = {};
    localtime_r(&st.st_mtim.tv_sec, &t);
    time = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(st.st_mtim.tv_nsec / 1000000)};
    return true;
}

std::string programFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    // readlink writes no terminator, so the length it returned bounds the text. "/opt/a/tool" then
    // yields "/opt/a".
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/'));
}

std::string newTempFile() {
    // Must be a writable array, because mkstemp replaces the six X characters in place. It creates
    // the file in the same step, so two callers cannot get one name. The caller has to delete the
    // file.
    char name[] = "/tmp/mnqXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

}  // namespace platform
