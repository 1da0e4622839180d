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

// How a boot's wait for Android ended.
enum class ProbeEnd { Answered, GaveUp, RowGone };

// What one boot reads, shows and runs, all for its own instance. The
// program's are the settings, the instance's row, the selected product's
// launcher and a device controller (bootSources); tests hand in fakes.
struct BootSources {
    std::function<std::string(const std::string& key)> readSetting;
    // Writes the row's feedback text; false when the row is gone.
    std::function<bool(const std::string& text)> showFeedback;
    // Launches the instance and waits until Android in it answers.
    std::function<ProbeEnd()> launchAndWait;
    std::function<std::string(const std::string& script)> scriptPath;
    std::function<bool(const std::string& path)> fileExists;
    // The file's bytes; "" when it cannot be read.
    std::function<std::string(const std::string& path)> readFile;
    // The selected product takes no boot script through adb.
    std::function<bool()> adbRefused;
    // The port column of the row, read when the script starts.
    std::function<std::string()> rowPort;
    std::function<void(int ms)> pause;
    // The script's device: addressed once, then one line at a time.
    std::function<void(const std::string& port)> attach;
    std::function<void(const std::string& line)> runLine;
};

inline constexpr int kScriptPauseMs = 3000;

// Boots one instance and runs the automatic script after it. A boot whose
// row is gone ends there and writes nothing more.
void bootInstance(const BootSources& sources);

// The program's sources for the instance of that name. Each feedback text
// goes to the row that has the name at the moment of writing, so it stays
// with the instance when rows above it come and go.
BootSources bootSources(const std::string& name);
void bootInstance(const std::string& name);

// Launches with the selected product's program; with wait, then waits for
// the end of the boot: 1 when the device answered, 0 when it did not.
int launchInstance(const std::string& name, bool wait);

// The wait for the end of a boot: a probe until the device answers, at most
// `tries` of them `pauseMs` apart and no longer than `limitMs` in all, so that
// a device whose tool hangs on every try cannot hold a boot (and with the
// boot order one after another, every boot behind it) for hours.
struct BootProbe {
    int tries = 300;
    int pauseMs = 1000;
    int limitMs = 10 * 60 * 1000;
};
BootProbe bootProbe();
// Tests only: a probe that gives up in seconds.
void setBootProbeForTests(BootProbe probe);

// What the wait uses: one probe (true when the device answered), whether the
// row is still there, the pause and a steady clock in milliseconds.
struct ProbeSources {
    std::function<bool()> probeOnce;
    std::function<bool()> rowPresent;
    std::function<void(int ms)> pause;
    std::function<long long()> nowMs;
};
// Ends at the first answer, when the row is gone (before the next try), after
// the last try and its pause, or once the limit has passed; the limit also
// shortens the pause, never a try in flight.
ProbeEnd awaitBoot(const BootProbe& probe, const ProbeSources& sources);
// The program's wait on the instance of that name, without launching it.
ProbeEnd awaitBoot(const std::string& name);
