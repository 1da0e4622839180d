// Booting the instances of the boot queue: the worker takes names from the
// queue every 100 ms and boots each one in its own thread or, with the boot
// order "one after another", in the worker's thread. A boot launches the
// instance, waits until Android in it answers and then runs the automatic
// script; every step shows in the feedback column of the instance's row.
#pragma once

#include <functional>
#include <string>

class BootQueue;

// What a poll reads and starts. The worker uses the settings, the instance
// list, bootInstance and the program's threads; tests hand in fakes.
struct BootWorkerSources {
    std::function<std::string(const std::string& key)> readSetting;
    std::function<int(const std::string& name)> findInstanceRow;
    std::function<void(const std::string& name)> bootInstance;
    // Runs the boot on a thread nobody waits for; false when none could start.
    std::function<bool(std::function<void()>)> startThread;
};

// One poll: the boot order is read once. "1": one name is taken and booted
// here. Otherwise every name queued now is taken and each booted in a thread
// of its own. Names without a row are dropped. A name taken counts as booting
// until its boot ends it (bootInstance does, on the process-wide queue).
void pollBootQueue(BootQueue& queue, const BootWorkerSources& sources);

// The worker thread's routine on the process-wide queue: polls for ever.
void processBootQueue();

// Index of the first row of the instance list with this name, -1 when none.
int findInstanceRow(const std::string& name);

// Boots the instance of that name and runs the automatic script after it.
// Each feedback text goes to the row that has the name at the moment of
// writing, so it stays with the instance when rows above it come and go; a
// text for a row that is gone is dropped.
void bootInstance(const std::string& name);

// Launches with the selected product's program; with wait, then probes the
// device until it answers: 1 when it did, 0 after the last try.
int launchInstance(const std::string& name, bool wait);

// The boot probe: how often and how far apart. 300 tries, 1000 ms apart.
struct BootProbe {
    int tries = 300;
    int pauseMs = 1000;
};
BootProbe bootProbe();
// Tests only: a probe that gives up in seconds.
void setBootProbeForTests(BootProbe probe);
