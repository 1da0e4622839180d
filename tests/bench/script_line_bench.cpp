// Not a test: shows whether one device's capture holds up the others. Times a
// qozClickImage line on one device alone and on 20 devices at once (a thread,
// a controller and a simulator port each), checks in each device's log that
// every run found its image and tapped, and splits a line's time into the
// capture, the image work and the tap. Run under Wine after
// scripts/lab-setup.sh:
//   BUILD/wine-run.sh BUILD/tests/bench/script/script_line_bench.exe [RUNS]
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/image_match.h"
#include "automation/script_interpreter.h"
#include "automation/script_line.h"
#include "core/png_image.h"
#include "device/adb_device.h"
#include "lab/device/devsim_protocol.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/threads.h"
#include "tests/bench/bench_clock.h"
#include "tests/support/device_lab_support.h"
#include "tests/support/synthetic_screen.h"

namespace {

constexpr int kDevices = 20;
// 26420-26439: no test or bench uses them (device_bench.exe takes 26400).
constexpr int kFirstPort = 26420;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kX = 200, kY = 300, kX1 = 260, kY1 = 340;  // on the photo card: noisy, so every seed differs
const std::vector<std::string> kTap = {"shell", "input", "tap", "230", "320"};

int portOf(int device) {
    return kFirstPort + device;
}

std::string templateName(int device) {
    return "imageTmp/mark" + std::to_string(device) + ".png";
}

std::string lineFor(int device) {
    return "qozClickImage \"" + templateName(device) + "\",1,\"200,300,260,340\",\"230,320\",\"0\"";
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Work>
double timedMs(Work work) {
    const double start = nowMs();
    work();
    return nowMs() - start;
}

// work(i) for every device on a thread of its own, all let go at one moment.
// The batch's wall time; each[i] is device i's own.
template <typename Work>
double atOnce(Work work, std::vector<double>& each) {
    each.assign(kDevices, 0);
    platform::UniqueHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> ready{0};
    std::vector<platform::JoinableThread> threads;
    for (int i = 0; i < kDevices; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            WaitForSingleObject(gate.get(), INFINITE);
            each[i] = timedMs([&] { work(i); });
        });
    }
    devlab::waitFor([&] { return ready.load() == kDevices; }, 10000, 1);
    const double start = nowMs();
    SetEvent(gate.get());
    for (auto& thread : threads) thread.join();
    return nowMs() - start;
}

// The taps at 230,320 each device's simulator received, against how many runs
// of its line there were: a run that did not match taps nothing.
class TapCheck {
public:
    TapCheck() : expected(kDevices, 0), logSeen(kDevices, 0) {}
    void ran(int device) { ++expected[device]; }
    // False when some run did not tap; then tells which device and what it
    // received since the last check.
    bool verify(const char* what) {
        bool ok = true;
        for (int i = 0; i < kDevices; ++i) {
            const auto entries = labdev::logEntries(portOf(i));
            const int seen = static_cast<int>(std::count(entries.begin(), entries.end(), kTap));
            if (seen != expected[i]) {
                std::fprintf(stderr,
                             "ERROR: %s: device %d (port %d) has %d taps \"shell input tap 230 320\" in its log, %d "
                             "expected; it received since the last check:\n",
                             what, i, portOf(i), seen, expected[i]);
                for (size_t e = logSeen[i]; e < entries.size(); ++e) {
                    std::string text;
                    for (const auto& field : entries[e]) text += field + " ";
                    std::fprintf(stderr, "    %s\n", text.c_str());
                }
                expected[i] = seen;  // one message per missed run
                ok = false;
            }
            logSeen[i] = entries.size();
        }
        failures += ok ? 0 : 1;
        return ok;
    }
    int total() const {
        int n = 0;
        for (int e : expected) n += e;
        return n;
    }
    int failures = 0;

private:
    std::vector<int> expected;
    std::vector<size_t> logSeen;
};

struct Device {
    std::string png;  // the screen the simulator serves
    std::string templ;
    AdbDevice adb;
};

bool portsFree() {
    for (int i = 0; i < kDevices; ++i) {
        if (labdev::listening(portOf(i))) {
            std::fprintf(stderr, "port %d is taken: another simulator runs there\n", portOf(i));
            return false;
        }
    }
    return true;
}

// Screens for the simulators and each device's template, cut from its own
// screen into the program folder, where the line looks for it.
bool setUp(std::vector<Device>& devices) {
    const std::string folder = platform::programFolder() + "\\imageTmp";
    platform::createFolder(folder);
    for (int i = 0; i < kDevices; ++i) {
        Device& d = devices[i];
        const RgbaImage screen = synthetic::phoneScreen(kWidth, kHeight, static_cast<unsigned>(i + 1));
        d.png = encodePng(screen);
        d.templ = cutTemplate(screen, kX, kY, kX1, kY1);
        if (d.png.empty() || d.templ.empty() ||
            !platform::writeWholeFile(templateFilePath(platform::programFolder(), templateName(i)), d.templ) ||
            !labdev::labControl(portOf(i), {"screen"}, d.png)) {
            std::fprintf(stderr, "device %d: could not set up its screen or template\n", i);
            return false;
        }
        d.adb.attach("127.0.0.1", std::to_string(portOf(i)));
    }
    // A tap then proves the device's own screen was seen, not a neighbour's.
    RgbaImage first;
    decodePng(devices[0].png, first);
    if (matchDecodedRegion(first, devices[1].templ, kX, kY, kX1, kY1)) {
        std::fprintf(stderr, "the templates of devices 0 and 1 are the same\n");
        return false;
    }
    return true;
}

// What the interpreter does between the capture and the tap.
bool imageWork(const Device& d) {
    RgbaImage screen;
    return decodePng(d.png, screen) && matchDecodedRegion(screen, d.templ, kX, kY, kX1, kY1) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    devlab::usePrivateTempFolder("scriptbench");
    // The lab adb's record of its runs, of this run only.
    platform::deleteFile(platform::programFolder() + "\\adb\\adb-runs.log");
    if (!portsFree()) return 1;
    const std::string range = std::to_string(portOf(0)) + "-" + std::to_string(portOf(kDevices - 1));
    devlab::LabProcess sim(devlab::kLabDeviceFolder + "devicesim.exe " + range);
    if (!sim.started() || !devlab::waitFor([] {
            for (int i = 0; i < kDevices; ++i)
                if (!labdev::listening(portOf(i))) return false;
            return true;
        })) {
        std::fprintf(stderr, "devicesim.exe did not start on %s: run scripts/lab-setup.sh\n", range.c_str());
        return 1;
    }
    std::vector<Device> devices(kDevices);
    if (!setUp(devices)) return 1;
    Device& alone = devices[0];
    TapCheck taps;
    bool ok = true;

    // The first tool runs in this prefix, and one batch, are nobody's cost.
    alone.adb.runCommand("shell input tap 1 2");
    std::vector<double> each;
    atOnce([&](int i) { executeScriptLine(devices[i].adb, lineFor(i)); }, each);
    for (int i = 0; i < kDevices; ++i) taps.ran(i);
    ok = taps.verify("warm-up batch") && ok;

    // Every run times each case once, so that a machine that gets busier
    // halfway weighs on all of them alike.
    std::vector<double> aloneTimes, batchTimes, deviceTimes, captureTimes, imageTimes, tapTimes, captureBatch, imageBatch;
    std::atomic<bool> partsOk{true};
    for (int run = 0; run < runs; ++run) {
        aloneTimes.push_back(timedMs([&] { executeScriptLine(alone.adb, lineFor(0)); }));
        taps.ran(0);
        ok = taps.verify("one device alone") && ok;
        batchTimes.push_back(atOnce([&](int i) { executeScriptLine(devices[i].adb, lineFor(i)); }, each));
        deviceTimes.insert(deviceTimes.end(), each.begin(), each.end());
        for (int i = 0; i < kDevices; ++i) taps.ran(i);
        ok = taps.verify("20 devices at once") && ok;

        // The parts of a line, alone and on all devices at once.
        captureTimes.push_back(timedMs([&] { if (alone.adb.captureScreen() != alone.png) partsOk = false; }));
        imageTimes.push_back(timedMs([&] { if (!imageWork(alone)) partsOk = false; }));
        tapTimes.push_back(timedMs([&] { alone.adb.tap(1, 2); }));
        captureBatch.push_back(
            atOnce([&](int i) { if (devices[i].adb.captureScreen() != devices[i].png) partsOk = false; }, each));
        imageBatch.push_back(atOnce([&](int i) { if (!imageWork(devices[i])) partsOk = false; }, each));
    }
    if (!partsOk) std::fprintf(stderr, "ERROR: some capture gave another screen, or some image work did not match\n");

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const int cores = static_cast<int>(system.dwNumberOfProcessors);
    const double one = median(aloneTimes), batch = median(batchTimes);
    const double capture = median(captureTimes), image = median(imageTimes), tap = median(tapTimes);
    std::sort(deviceTimes.begin(), deviceTimes.end());
    std::string shown = lineFor(0);
    shown.replace(shown.find("mark0"), 5, "markN");
    std::printf("devices: %d, ports %s, %dx%d synthetic screens (device 0: %zu bytes of PNG), cores: %d, runs: %d\n",
                kDevices, range.c_str(), kWidth, kHeight, alone.png.size(), cores, runs);
    std::printf("line: %s (N = device)\n", shown.c_str());
    std::printf("%-40s median %7.0f ms\n", "one device alone:", one);
    std::printf("%-40s median %7.0f ms (wall time of the batch)\n", "20 devices at once:", batch);
    // A lock held across a capture would let the lines finish one after
    // another: the fastest near one line alone, the median near half the batch.
    std::printf("%-40s min %.0f, median %.0f, max %.0f ms\n", "  one device's line within a batch:",
                deviceTimes.front(), median(deviceTimes), deviceTimes.back());
    std::printf("%-40s %7.2f\n", "ratio (20 at once / alone):", batch / one);
    std::printf("where a line's time goes, one device alone (medians):\n");
    std::printf("%-40s %7.0f ms (4 tool runs)\n", "  capture (screencap + pull):", capture);
    std::printf("%-40s %7.1f ms\n", "  image (decode+cut+encode+compare):", image);
    std::printf("%-40s %7.0f ms (2 tool runs)\n", "  tap (input tap):", tap);
    std::printf("the same parts on %d devices at once (wall time of the batch, medians):\n", kDevices);
    std::printf("%-40s %7.0f ms\n", "  capture:", median(captureBatch));
    std::printf("%-40s %7.1f ms\n", "  image:", median(imageBatch));
    std::printf("%-40s %7.0f ms\n", "if nothing serialised, about", kDevices * image / cores + capture + tap);
    std::printf("  (%d x image / %d cores + capture + tap)\n", kDevices, cores);
    std::printf("taps at 230,320 in the simulators' logs: %d expected, %s\n", taps.total(),
                taps.failures == 0 ? "all there" : "SOME MISSING (see the errors above)");
    ok = ok && partsOk;
    if (!ok) std::fprintf(stderr, "ERROR: some runs did not match their image: the timings above are not valid\n");
    return ok ? 0 : 1;
}
