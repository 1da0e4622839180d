#include "automation/script_names.h"

#include "platform/files.h"

std::string scriptFolder(const std::string& programFolder) {
    return programFolder + "\\adbscript";
}

std::string scriptPath(const std::string& programFolder, const std::string& name) {
    return scriptFolder(programFolder) + "\\" + name + ".txt";
}

int listScriptNames(std::vector<std::string>& names) {
    names.clear();
    for (const std::string& entry : platform::entriesMatching(scriptFolder(platform::programFolder()) + "\\*.txt")) {
        if (entry.find_first_not_of('.') == std::string::npos) continue;
        names.push_back(entry.size() >= 4 ? entry.substr(0, entry.size() - 4) : std::string());
    }
    return static_cast<int>(names.size());
}

void BootScriptNames::replace(std::vector<std::string> newNames) {
    std::lock_guard<std::mutex> guard(lock);
    names = std::move(newNames);
}

std::optional<std::string> BootScriptNames::nameForId(long long id) const {
    std::lock_guard<std::mutex> guard(lock);
    // Ids run from 1 to 99 even if more names are kept. Check and copy share one lock, so a
    // replace cannot shrink the list in between.
    if (id <= 0 || id >= 100 || id > static_cast<long long>(names.size())) return std::nullopt;
    return names[static_cast<size_t>(id - 1)];
}

int BootScriptNames::count() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(names.size());
}

void BootScriptNames::clear() {
    std::lock_guard<std::mutex> guard(lock);
    names.clear();
}

BootScriptNames& bootScriptNames() {
    static BootScriptNames* names = new BootScriptNames;
    return *names;
}
