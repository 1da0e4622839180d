// The boot queue: names of instances waiting to boot, in order. Appended by
// the power-on button, the API and the run plan; taken from the front only by
// the boot worker. Duplicates are kept: a name queued twice boots twice.
//
// A name taken by the worker is still on its way up until its boot has seen
// the device answer (or given up); the run plan counts such names too, so that
// it does not start more instances while the ones it started are launching.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

class BootQueue {
public:
    void append(const std::string& name);
    // Moves the first name to the booting ones in one step, so that a plan
    // counting meanwhile finds it in one or the other. False when the queue is
    // empty. The taker ends the boot (endBoot, or a BootUnderway).
    bool takeForBoot(std::string& name);
    int count() const;
    void clear();

    void endBoot(const std::string& name);
    // The queued names plus the booting ones that runningNames does not hold
    // yet: what a plan must count besides the running instances.
    int waitingCount(const std::vector<std::string>& runningNames) const;

private:
    mutable std::mutex lock;
    std::deque<std::string> names;
    std::vector<std::string> booting;
};

// Ends, when it goes, a boot that takeForBoot began.
class BootUnderway {
public:
    BootUnderway(BootQueue& queue, std::string name);
    ~BootUnderway();
    BootUnderway(const BootUnderway&) = delete;
    BootUnderway& operator=(const BootUnderway&) = delete;

private:
    BootQueue& queue;
    std::string name;
};

// The process-wide queue; never freed, as threads may use it during exit.
BootQueue& bootQueue();
