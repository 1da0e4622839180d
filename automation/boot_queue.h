// The boot queue: names of instances waiting to boot, in order. Appended by
// the power-on button, the API and the run plan; taken from the front only by
// the boot worker. Duplicates are kept: a name queued twice boots twice.
#pragma once

#include <deque>
#include <mutex>
#include <string>

class BootQueue {
public:
    void append(const std::string& name);
    // False when the queue is empty.
    bool takeFirst(std::string& name);
    int count() const;
    void clear();

private:
    mutable std::mutex lock;
    std::deque<std::string> names;
};

// The process-wide queue; never freed, as threads may use it during exit.
BootQueue& bootQueue();
