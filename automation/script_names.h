// ADB batch scripts: the files "NAME.txt" in the program folder's "adbscript".
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// programFolder + "\adbscript", without a trailing backslash, so that it can
// end a quoted argument.
std::string scriptFolder(const std::string& programFolder);
// programFolder + "\adbscript\" + name + ".txt".
std::string scriptPath(const std::string& programFolder, const std::string& name);
// Empties names, then one name per script file in the folder search's order.
int listScriptNames(std::vector<std::string>& names);

// The names behind the boot-script menu's items; item id i stands for entry i
// (from 1). Replaced by every menu rebuild, read by the window procedure.
class BootScriptNames {
public:
    void replace(std::vector<std::string> names);
    // The name of command id (1-based); nothing when out of range.
    std::optional<std::string> nameForId(long long id) const;
    int count() const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<std::string> names;
};

// Never freed: threads may use it during exit.
BootScriptNames& bootScriptNames();
