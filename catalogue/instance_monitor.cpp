#include "catalogue/instance_monitor.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

#include "catalogue/disk_lock_watch.h"
#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "core/settings.h"

namespace {

// Serialises cycles: the endless monitor and a product switch's one-shot cycle.
std::mutex& cycleLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::mutex& sourcesLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

MonitorSources& installedSources() {
    static MonitorSources* sources = new MonitorSources;
    return *sources;
}

void mergeListing(InstanceList& list, const std::vector<std::string>& names, const std::vector<std::string>& titles,
                  const std::vector<std::string>& ports, const MonitorSources& sources) {
    for (size_t i = 0; i < names.size(); ++i) {
        // titles and ports may be shorter than names; a missing entry becomes "". The reference is
        // bound to a temporary that lives until the end of this pass.
        const std::string& title = i < titles.size() ? titles[i] : std::string();
        const std::string& port = i < ports.size() ? ports[i] : std::string();
        int row = list.findRow(names[i]);
        if (row >= 0) {
            // setCell ignores equal text, so a cycle in which nothing changed does not notify the
            // listener from here.
            list.setCell(row, kColumnName, names[i]);
            list.setCell(row, kColumnTitle, title);
            list.setCell(row, kColumnAdbPort, port);
            continue;
        }
        // Only a name without a row gets here. The fallback "-1" tells a missing task key from a
        // stored one, so an instance the user has set to something else, say "0", is not bound
        // again.
        if (sources.readSetting && sources.readTaskSetting && sources.writeTaskSetting &&
            sources.readSetting("taskAutoAdd") == "1" && sources.readTaskSetting(names[i], "-1") == "-1") {
            sources.writeTaskSetting(names[i], "1");
        }
        std::array<std::string, kColumnCount> cells;
        cells[kColumnRowNumber] = std::to_string(list.rowCount() + 1);
        cells[kColumnName] = names[i];
        cells[kColumnTitle] = title;
        cells[kColumnAdbPort] = port;
        list.appendRow(cells);
    }
}

void removeVanished(InstanceList& list, const std::vector<std::string>& names) {
    // Runs backwards because deleteRow shifts the later rows down; a forward loop would skip the
    // row after each deleted one. An empty listing removes every row.
    for (int k = list.rowCount() - 1; k >= 0; --k) {
        if (std::find(names.begin(), names.end(), list.cell(k, kColumnName)) == names.end()) list.deleteRow(k);
    }
}

void markPlan(InstanceList& list, PlanList& plan, const MonitorSources& sources) {
    std::vector<std::string> bound;
    const int rows = list.rowCount();
    for (int k = 0; k < rows; ++k) {
        const std::string name = list.cell(k, kColumnName);
        const bool isBound = sources.readTaskSetting && sources.readTaskSetting(name, "") == "1";
        list.setCell(k, kColumnPlanMark, isBound ? "√" : "");
        if (isBound) bound.push_back(name);
        // Numbers are rewritten each cycle because deletions leave gaps: rows numbered 1, 3, 4
        // become 1, 2, 3.
        list.setCell(k, kColumnRowNumber, std::to_string(k + 1));
    }
    // Counted before the move below, which leaves bound without a dependable size.
    const int boundCount = static_cast<int>(bound.size());
    plan.replace(std::move(bound));
    if (sources.setBindMenuCaption) {
        sources.setBindMenuCaption("绑定模拟器（" + std::to_string(boundCount) + "个）");
    }
}

}  // namespace

MonitorSources productMonitorSources() {
    MonitorSources sources;
    sources.listInstances = listInstances;
    sources.readSetting = readSetting;
    // The monitor's own watch; the run plan's probe before a boot always tests.
    auto watch = std::make_shared<DiskLockWatch>();
    // The shared pointer lets all copies of these sources use one watch, so its remembered results
    // carry over from cycle to cycle.
    sources.isInstanceRunning = [watch](const std::string& name) { return isInstanceRunning(name, watch.get()); };
    sources.getInstanceUptime = getInstanceUptime;
    return sources;
}

void runListCycle(InstanceList& list, PlanList& plan, const MonitorSources& sources) {
    std::lock_guard<std::mutex> guard(cycleLock());

    std::vector<std::string> names, titles, ports;
    if (sources.listInstances) sources.listInstances(names, titles, ports);
    mergeListing(list, names, titles, ports, sources);
    removeVanished(list, names);
    markPlan(list, plan, sources);

    std::vector<std::string> runningNames;
    std::vector<int> runningUptimes;
    const int rows = list.rowCount();
    for (int k = 0; k < rows; ++k) {
        const std::string name = list.cell(k, kColumnName);
        if (sources.isInstanceRunning && sources.isInstanceRunning(name)) {
            // getInstanceUptime fills this while the text for the cell is made, so it has to run
            // before the value is pushed. runningNames and runningUptimes stay parallel.
            int seconds = 0;
            list.setCell(k, kColumnRunState, "开机中");
            list.setCell(k, kColumnUptime, sources.getInstanceUptime ? sources.getInstanceUptime(name, seconds) : "");
            runningNames.push_back(name);
            runningUptimes.push_back(seconds);
        } else {
            list.setCell(k, kColumnRunState, "已关机");
            list.setCell(k, kColumnUptime, "/");
        }
    }

    // Boots under way count as active too: 3 running and 2 waiting give 5.
    const int activeCount =
        static_cast<int>(runningNames.size()) + (sources.waitingBootCount ? sources.waitingBootCount(runningNames) : 0);
    if (sources.tickRunPlan) sources.tickRunPlan(activeCount, runningNames, runningUptimes);
}

void installMonitorSources(MonitorSources sources) {
    std::lock_guard<std::mutex> guard(sourcesLock());
    installedSources() = std::move(sources);
}

MonitorSources installedMonitorSources() {
    std::lock_guard<std::mutex> guard(sourcesLock());
    return installedSources();
}

void monitorInstanceList(int oneShot) {
    for (;;) {
        runListCycle(instanceList(), planNames(), installedMonitorSources());
        if (oneShot > 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
}
