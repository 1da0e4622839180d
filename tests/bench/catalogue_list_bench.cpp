// Times one list cycle's catalogue work (listing, then the running probe of
// every row and the uptime of every running one) for each product.
// Usage: catalogue_list_bench [cycles]; tests/catalogue_list_bench.sh sets the lab up.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "tests/bench/bench_clock.h"

namespace {

// Returns the number of rows listed.
size_t oneCycle() {
    const std::vector<ListedInstance> rows = listInstanceRows();
    for (const ListedInstance& row : rows) {
        if (isInstanceRunning(row.name)) {
            int seconds = 0;
            getInstanceUptime(row.name, seconds);
        }
    }
    return rows.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const EmulatorKindInfo& kind : kEmulatorKinds) {
        selectEmulatorKind(kind.displayName);
        std::vector<double> times;
        size_t rows = 0;
        for (int i = 0; i < cycles; ++i) {
            const double start = nowMs();
            rows = oneCycle();
            times.push_back(nowMs() - start);
        }
        std::sort(times.begin(), times.end());
        std::printf("%-8s %4zu instances: cycle min %8.1f ms, median %8.1f ms, max %8.1f ms (%d cycles)\n",
                    kind.taskFileKey, rows, times.front(), times[times.size() / 2], times.back(), cycles);
    }
    return 0;
}
