#include "automation/task_file.h"

#include <mutex>
#include <utility>

#include "catalogue/emulator_kind.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/system.h"

namespace {

constexpr const char* kSection = "mnq";

// The monitor, a product switch and the run-plan window write the same file;
// one INI call at a time keeps a read-modify-write from losing another's key.
std::mutex& taskFileMutex() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void createTaskFolder(const std::string& base) {
    // One level per step; a step that fails (folder already there) is fine.
    platform::createFolder(base + "brelon");
    platform::createFolder(base + "brelon\\task");
}

}  // namespace

TaskFile::TaskFile(std::string key) : kindKey(std::move(key)), base(perUserFolder()) {}

TaskFile TaskFile::selected() {
    return TaskFile(getSelectedKindKey());
}

std::string TaskFile::path() const {
    return base + "brelon\\task\\" + kindKey + ".task.ini";
}

std::string TaskFile::read(const std::string& key) const {
    return readOr(key, {});
}

std::string TaskFile::readOr(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(taskFileMutex());
    if (!platform::fileExists(base + "brelon\\task")) createTaskFolder(base);
    return platform::readIniValueOr(path(), kSection, key, fallback);
}

void TaskFile::write(const std::string& key, const std::string& value) const {
    std::lock_guard<std::mutex> lock(taskFileMutex());
    if (!platform::fileExists(base + "brelon\\task")) createTaskFolder(base);
    platform::writeIniValue(path(), kSection, key, value);
}

TaskFile RecentTaskFile::get() {
    const std::uint64_t now = platform::monotonicMs();
    const std::string key = getSelectedKindKey();
    std::lock_guard<std::mutex> guard(lock);
    if (!file || file->key() != key || now - madeMs >= kReuseMs) {
        file.emplace(key);
        madeMs = now;
    }
    return *file;
}

std::string readTaskSetting(const std::string& key) {
    return TaskFile::selected().read(key);
}

void writeTaskSetting(const std::string& key, const std::string& value) {
    TaskFile::selected().write(key, value);
}
