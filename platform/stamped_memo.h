// What was read from a file or folder, kept while the file stays as it was.
// A stamp (size and last-write time) costs no open; a value is kept only under
// a stamp whose write time lies a few seconds back, so a change made within the
// same clock tick as the read can never hide behind an equal stamp.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/files.h"

namespace platform {

// Thread-safe; bounded: when full, it starts empty again.
template <class Value>
class StampedMemo {
public:
    explicit StampedMemo(std::size_t capacity = 4096) : capacity(capacity) {}

    // The value stored for key under exactly this stamp.
    std::optional<Value> find(const std::string& key, const FileStamp& stamp) const {
        std::lock_guard<std::mutex> guard(lock);
        auto it = entries.find(key);
        if (it == entries.end() || !(it->second.first == stamp)) return std::nullopt;
        return it->second.second;
    }

    // Keeps value only when the stamp is settled; otherwise forgets key.
    void store(const std::string& key, const FileStamp& stamp, Value value) {
        std::lock_guard<std::mutex> guard(lock);
        if (!stampIsSettled(stamp)) {
            entries.erase(key);
            return;
        }
        if (entries.size() >= capacity && entries.find(key) == entries.end()) entries.clear();
        entries[key] = {stamp, std::move(value)};
    }

private:
    const std::size_t capacity;
    mutable std::mutex lock;
    std::unordered_map<std::string, std::pair<FileStamp, Value>> entries;
};

}  // namespace platform
