// The settings file: one INI section "mnq" under the roaming application-data
// folder. Nothing is cached; every call reads or writes the file itself, so a
// change takes effect everywhere at the next read. Safe from any thread.
#pragma once

#include <string>

// The per-user folder with a trailing separator, looked up anew at every call.
std::string perUserFolder();
std::string settingsFilePath();

// "" when the file, the section or the key is missing.
std::string readSetting(const std::string& key);
void writeSetting(const std::string& key, const std::string& value);
