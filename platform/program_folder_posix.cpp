// Host build: the tests run from the build folder and no program carries
// resources, so deployment finds nothing to write.
#include "platform/program_folder.h"

#include <stdlib.h>
#include <unistd.h>

namespace platform {

std::string programFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return {};
    std::string text(path, static_cast<size_t>(n));
    return text.substr(0, text.rfind('/'));
}

std::string newTempFile() {
    char name[] = "/tmp/mnqXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    return name;
}

bool programResource(int, std::string& bytes) {
    bytes.clear();
    return false;
}

}  // namespace platform
