// Not a test: times one runCommand (connect plus command, two tool runs) and
// one captureScreen against the lab's device simulator, median of repeated
// runs. Run under Wine after scripts/lab-setup.sh:
//   BUILD/wine-run.sh BUILD/tests/bench/device/device_bench.exe [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/adb_device.h"
#include "lab/device/devsim_protocol.h"
#include "tests/support/device_lab_support.h"
#include "tests/bench/bench_clock.h"

namespace {

constexpr int kPort = 26400;

template <typename Work>
double medianMs(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    devlab::usePrivateTempFolder("bench");
    devlab::LabProcess sim(devlab::kLabDeviceFolder + "devicesim.exe " + std::to_string(kPort));
    if (!sim.started() || !devlab::waitFor([] { return labdev::listening(kPort); })) {
        std::fprintf(stderr, "devicesim.exe did not start: run scripts/lab-setup.sh\n");
        return 1;
    }
    // A 540x960 screen's worth of bytes, about what a compressed PNG of one is.
    labdev::labControl(kPort, {"screen"}, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(400000, 'p'));
    AdbDevice device;
    device.attach("127.0.0.1", std::to_string(kPort));
    device.runCommand("shell input tap 1 2");  // first start of the tools in this prefix

    bool ok = true;
    const double command = medianMs(runs, [&] { ok = ok && device.runCommand("shell pm clear com.a") == "Success\r\n"; });
    const double capture = medianMs(runs, [&] { ok = ok && device.captureScreen().size() == 400008; });
    std::printf("runs: %d\n", runs);
    std::printf("runCommand (connect + command): median %.0f ms\n", command);
    std::printf("captureScreen (2 x connect + command): median %.0f ms\n", capture);
    if (!ok) std::printf("some runs gave wrong results\n");
    return ok ? 0 : 1;
}
