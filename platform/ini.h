// The platform's INI read and write: one key of one section at a time.
#pragma once

#include <string>

namespace platform {

// "" when the file, the section or the key is missing.
std::string readIniValue(const std::string& path, const std::string& section, const std::string& key);
// fallback when the file, the section or the key is missing; a key with an empty value reads "".
std::string readIniValueOr(const std::string& path, const std::string& section, const std::string& key,
                           const std::string& fallback);
bool writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

}  // namespace platform
