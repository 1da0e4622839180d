#include "automation/boot_queue.h"

#include <algorithm>
#include <utility>

void BootQueue::append(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    names.push_back(name);
}

bool BootQueue::takeForBoot(std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    if (names.empty()) return false;
    name = std::move(names.front());
    names.pop_front();
    booting.push_back(name);
    return true;
}

int BootQueue::count() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(names.size());
}

void BootQueue::clear() {
    std::lock_guard<std::mutex> guard(lock);
    names.clear();
    booting.clear();
}

void BootQueue::endBoot(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    // Removes one entry only, so when a name is booting twice the other boot stays recorded.
    auto found = std::find(booting.begin(), booting.end(), name);
    if (found != booting.end()) booting.erase(found);
}

// Queued a, a and booting b, b, c with c running gives 2 + 1 = 3: queued duplicates all count.
int BootQueue::waitingCount(const std::vector<std::string>& runningNames) const {
    std::lock_guard<std::mutex> guard(lock);
    int waiting = static_cast<int>(names.size());
    std::vector<std::string> counted;  // a name booting twice at once counts once
    for (const std::string& name : booting) {
        if (std::find(runningNames.begin(), runningNames.end(), name) != runningNames.end()) continue;
        if (std::find(counted.begin(), counted.end(), name) != counted.end()) continue;
        counted.push_back(name);
        ++waiting;
    }
    return waiting;
}

BootUnderway::BootUnderway(BootQueue& queue, std::string name) : queue(queue), name(std::move(name)) {}

BootUnderway::~BootUnderway() {
    queue.endBoot(name);
}

BootQueue& bootQueue() {
    // Initialising a local static is thread-safe, so racing first callers get the same queue.
    static BootQueue* queue = new BootQueue;
    return *queue;
}
