#include "automation/boot_queue.h"

void BootQueue::append(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    names.push_back(name);
}

bool BootQueue::takeFirst(std::string& name) {
    std::lock_guard<std::mutex> guard(lock);
    if (names.empty()) return false;
    name = std::move(names.front());
    names.pop_front();
    return true;
}

int BootQueue::count() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(names.size());
}

void BootQueue::clear() {
    std::lock_guard<std::mutex> guard(lock);
    names.clear();
}

BootQueue& bootQueue() {
    static BootQueue* queue = new BootQueue;
    return *queue;
}
