// File-system calls on GBK path texts ("\" separated, as the rest of the system writes them).
#pragma once

#include <string>

namespace platform {

bool fileExists(const std::string& path);
// Creates one folder level; false when it fails (it exists already, say).
bool createFolder(const std::string& path);
// Creates an empty file, or truncates nothing when it exists; false on failure.
bool createEmptyFile(const std::string& path);
bool readWholeFile(const std::string& path, std::string& bytes);
bool writeWholeFile(const std::string& path, const std::string& bytes);
bool deleteFile(const std::string& path);

// The roaming application-data folder with a trailing backslash, "" when unknown.
std::string appDataFolder();

}  // namespace platform
