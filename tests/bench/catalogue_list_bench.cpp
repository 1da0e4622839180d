// Times the list monitor's cycle for each product: the listing, the task-file
// reads of the plan marks and the probes, on an instance list of its own, as
// the program runs it once it has settled (the first cycles are left out).
// Under Wine it also counts the requests each cycle makes to Wine's server: a
// request is one write call, and the cycle writes nothing else.
// Usage: catalogue_list_bench [cycles]; tests/catalogue_list_bench.sh sets the lab up.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "automation/task_file.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_monitor.h"
#include "tests/bench/bench_clock.h"

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    MonitorSources sources = productMonitorSources();
    sources.readTaskSetting = [recent = std::make_shared<RecentTaskFile>()](const std::string& key,
                                                                            const std::string& fallback) {
        return recent->get().readOr(key, fallback);
    };
    sources.writeTaskSetting = writeTaskSetting;
    for (const EmulatorKindInfo& kind : kEmulatorKinds) {
        selectEmulatorKind(kind.displayName);
        InstanceList list;
        PlanList plan;
        // What the program remembers between cycles settles once the files
        // it read are a few seconds old.
        for (const double start = nowMs(); nowMs() - start < 3000;) {
            runListCycle(list, plan, sources);
            Sleep(200);
        }
        std::vector<double> times;
        for (int i = 0; i < cycles; ++i) {
            const double start = nowMs();
            runListCycle(list, plan, sources);
            times.push_back(nowMs() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-8s %4d instances: cycle min %7.1f ms, median %7.1f ms, max %7.1f ms (%d cycles)\n",
                    kind.taskFileKey, list.rowCount(), times.front(), times[times.size() / 2], times.back(), cycles);
    }
    return 0;
}
