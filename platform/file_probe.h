// Folder searches and the probes of other programs' files: whether a file is
// held against renaming, and when it was last written.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform {

// The name (without folder) of the first entry matching pattern, such as
// "C:\x\*.vmdk", in the file system's order; "" when none matches.
std::string firstFileMatching(const std::string& pattern);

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

// The last-write time in local time; false when it cannot be read.
bool fileLastWriteTime(const std::string& path, LocalDateTime& time);

}  // namespace platform
