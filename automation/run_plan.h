// The run plan's scheduler tick, called at the end of every list cycle: shows
// the plan's state, hands at most one plan entry to the boot queue and, in
// timed mode, closes instances that have run too long. The plan keeps no state
// in memory but which instances its timed close has closed: its progress is
// the task file's "index".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/timed_closes.h"

// What a tick reads and calls. Start-up wires the settings, the selected
// product's task file, the plan list, the boot queue, the catalogue and the
// status pane in; tests hand in fakes.
struct RunPlanSources {
    std::function<std::string(const std::string& key)> readSetting;
    std::function<std::string(const std::string& key)> readTaskSetting;
    std::function<void(const std::string& key, const std::string& value)> writeTaskSetting;
    std::function<std::vector<std::string>()> planNames;
    std::function<bool(const std::string& name)> isInstanceRunning;
    std::function<void(const std::string& name)> queueBoot;
    std::function<void(const std::string& name)> closeInstance;
    // Keep the timed close from closing an instance again at every tick;
    // without timedCloses every overdue instance is closed at every tick.
    std::shared_ptr<TimedCloses> timedCloses;
    std::function<long long()> clockMs;
    // The run-plan pane of the status bar, with the "taskType" the text was
    // made for: a pane that shows it later must drop it when that is no
    // longer the mode.
    std::function<void(const std::string& text, const std::string& taskType)> showStatus;
};

// runningNames and runningUptimes (seconds) are parallel lists of the running
// instances; only their common length is used. A missing source skips its
// effect (a missing isInstanceRunning counts every entry as stopped). An
// "index" below 0, which only a hand edit of the task file gives, counts as 0.
void tickRunPlan(const RunPlanSources& sources, int activeCount, const std::vector<std::string>& runningNames,
                 const std::vector<int>& runningUptimes);

// Minutes for the status text: whole minutes without a fraction, else at most
// two decimals, truncated so that it never shows more than the real run time
// ("30", "1.5", 7 s "0.11").
std::string minutesText(long long seconds);
