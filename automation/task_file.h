// The run plan's task file of one product: "brelon\task\" + the product's
// task-file key + ".task.ini" under the per-user folder, section "mnq" with
// "index" and one key per bound instance name. Every call reads or writes the
// file itself, one key at a time; calls are serialised within the process.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class TaskFile {
public:
    // kindKey: "leidian", "yeshen", "xiaoyao", or "" with no product selected.
    // The per-user folder is asked for once, here.
    explicit TaskFile(std::string kindKey);
    // The file of the product selected now.
    static TaskFile selected();

    const std::string& key() const { return kindKey; }

    std::string path() const;
    // "" when the file or the key is missing.
    std::string read(const std::string& key) const;
    // fallback when the key is missing; a key with an empty value reads "".
    std::string readOr(const std::string& key, const std::string& fallback) const;
    // Creates the folder and the file as needed; a failure is not reported.
    void write(const std::string& key, const std::string& value) const;

private:
    std::string kindKey;
    std::string base;  // the per-user folder
};

// The selected product's task file, made afresh when the product changed and
// after a moment: a list cycle reads it once per instance within milliseconds,
// and asking the system for the per-user folder costs a dozen requests to
// Wine's server. Safe from any thread.
class RecentTaskFile {
public:
    TaskFile get();

private:
    static constexpr std::uint64_t kReuseMs = 100;
    std::mutex lock;
    std::optional<TaskFile> file;
    std::uint64_t madeMs = 0;
};

// The task file of the selected product.
std::string readTaskSetting(const std::string& key);
void writeTaskSetting(const std::string& key, const std::string& value);
