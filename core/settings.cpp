/*
 * Reads and writes single keys of one INI section; both directions work out the file's path anew,
 * and a write first creates the file when it is missing.
 */
#include "core/settings.h"

#include "platform/files.h"
#include "platform/ini.h"

namespace {

constexpr const char* kSection = "mnq";

}  // namespace

std::string perUserFolder() {
    return platform::appDataFolder();
}

std::string settingsFilePath() {
    return perUserFolder() + "brelon\\config\\mnq.config";
}

std::string readSetting(const std::string& key) {
    return platform::readIniValue(settingsFilePath(), kSection, key);
}

void writeSetting(const std::string& key, const std::string& value) {
    const std::string base = perUserFolder();
    // Must stay equal to settingsFilePath(), or readSetting would look elsewhere than this
    // function writes.
    const std::string path = base + "brelon\\config\\mnq.config";
    if (!platform::fileExists(path)) {
        // One level per step; a step that fails (folder already there) is fine.
        platform::createFolder(base + "brelon");
        platform::createFolder(base + "brelon\\config");
        platform::createEmptyFile(path);
    }
    platform::writeIniValue(path, kSection, key, value);
}
