// Host build: "\" read as "/"; fnmatch patterns stand in for the Windows ones.
// POSIX has no sharing modes, so only a missing file refuses the rename.
#include "platform/file_probe.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/host_path.h"

namespace platform {
namespace {

// Calls visit(name, isFolder) for each entry matching pattern until it returns false.
template <typename Visit>
void forEachMatch(const std::string& pattern, Visit visit) {
    // A pattern "C:\x\*.vmdk" is split into the folder "C:/x" and the mask "*.vmdk"; without a
    // slash the current folder is searched. Wildcards work in the last part only, since the folder
    // goes to opendir literally.
    const std::string p = hostPath(pattern);
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        // Without FNM_PERIOD, "*" also matches names with a leading dot, "." and ".." among them.
        if (fnmatch(mask.c_str(), entry->d_name, 0) != 0) continue;
        struct stat st;
        // stat follows links, so a link to a folder counts as one; an entry it cannot read counts
        // as no folder.
        const bool isFolder = stat((folder + "/" + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!visit(std::string(entry->d_name), isFolder)) break;
    }
    closedir(dir);
}

}  // namespace

std::string firstFileMatching(const std::string& pattern) {
    std::string first;
    forEachMatch(pattern, [&](const std::string& name, bool) {
        // Returning false stops the walk after the first match.
        first = name;
        return false;
    });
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
    // POSIX treats renaming a file onto itself as a successful no-op.
    return std::rename(p.c_str(), p.c_str()) != 0;
}

bool fileLastWriteTime(const std::string& path, LocalDateTime& time) {
    struct stat st;
    if (stat(hostPath(path).c_str(), &st) != 0) return false;
    std::tm t = {};
    localtime_r(&st.st_mtim.tv_sec, &t);
    // tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1. Nanoseconds are
    // cut to milliseconds: 250999999 gives 250.
    time = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            static_cast<int>(st.st_mtim.tv_nsec / 1000000)};
    return true;
}

}  // namespace platform
