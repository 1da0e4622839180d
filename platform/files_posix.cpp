// Host build: the same calls on POSIX files, "\" read as "/".
#include "platform/files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/host_path.h"

namespace platform {

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(hostPath(path).c_str(), &st) == 0;
}

bool createFolder(const std::string& path) {
    return mkdir(hostPath(path).c_str(), 0755) == 0;
}

bool createEmptyFile(const std::string& path) {
    std::FILE* f = std::fopen(hostPath(path).c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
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
    if (!dir || !*dir) dir = std::getenv("HOME");
    if (!dir || !*dir) return {};
    return std::string(dir) + "/";
}

}  // namespace platform
