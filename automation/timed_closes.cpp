#include "automation/timed_closes.h"

#include <algorithm>

std::vector<std::string> TimedCloses::due(const std::vector<std::string>& names, const std::vector<int>& uptimes,
                                          long long runSeconds, long long nowMs) {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> closeNow;
    std::map<std::string, Close> stillOverdue;
    const size_t count = std::min(names.size(), uptimes.size());
    for (size_t i = 0; i < count; ++i) {
        if (uptimes[i] <= runSeconds) continue;
        const std::string& name = names[i];
        if (stillOverdue.count(name)) continue;  // a name listed twice is one instance
        const auto earlier = closed.find(name);
        const bool waiting = earlier != closed.end() && uptimes[i] >= earlier->second.uptime &&
                             nowMs - earlier->second.atMs < limitMs;
        if (waiting) {
            stillOverdue.emplace(name, earlier->second);
            continue;
        }
        stillOverdue.emplace(name, Close{nowMs, uptimes[i]});
        closeNow.push_back(name);
    }
    closed.swap(stillOverdue);
    return closeNow;
}
