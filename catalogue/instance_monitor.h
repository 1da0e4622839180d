// The list monitor: keeps the instance list current, one cycle a second.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/instance_list.h"

// What a list cycle reads and calls. Start-up wires the real catalogue, task
// file, boot queue and scheduler in; tests hand in fakes.
struct MonitorSources {
    // Fills names, titles and ports (parallel) for the selected product.
    std::function<void(std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&)> listInstances;
    std::function<std::string(const std::string& key)> readSetting;
    // Task file of the selected product; fallback for a missing key.
    std::function<std::string(const std::string& key, const std::string& fallback)> readTaskSetting;
    std::function<void(const std::string& key, const std::string& value)> writeTaskSetting;
    std::function<bool(const std::string& name)> isInstanceRunning;
    std::function<std::string(const std::string& name, int& seconds)> getInstanceUptime;
    // Instances on their way up that the running names do not hold yet: the
    // boot queue's names and the boots still waiting for their device.
    std::function<int(const std::vector<std::string>& runningNames)> waitingBootCount;
    std::function<void(int activeCount, const std::vector<std::string>& runningNames,
                       const std::vector<int>& runningUptimes)>
        tickRunPlan;
    // The new caption of the menu item that opens the plan binding.
    std::function<void(const std::string& caption)> setBindMenuCaption;
};

// The selected product's listing and probes, and the settings; the task file,
// the boot-queue count, the scheduler tick and the caption are the caller's.
MonitorSources productMonitorSources();

// One cycle on the given list; cycles on one list never interleave.
void runListCycle(InstanceList& list, PlanList& plan, const MonitorSources& sources);

// The process-wide sources used by monitorInstanceList.
void installMonitorSources(MonitorSources sources);
MonitorSources installedMonitorSources();

// oneShot 0: cycle, pause 1000 ms, for ever. Greater than 0: one cycle in the
// calling thread, then return.
void monitorInstanceList(int oneShot);
