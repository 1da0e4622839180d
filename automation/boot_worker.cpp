#include "automation/boot_worker.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "automation/adb_batch_run.h"
#include "automation/boot_queue.h"
#include "automation/script_interpreter.h"
#include "automation/script_line.h"
#include "automation/script_names.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/launch_close.h"
#include "core/settings.h"
#include "device/adb_device.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/threads.h"

namespace {

constexpr int kPollPauseMs = 100;
constexpr const char* kProbeCommand = "shell dumpsys activity | findstr mFocusedActivity";
constexpr const char* kHost = "127.0.0.1";

std::atomic<int> probeTries{BootProbe{}.tries};
std::atomic<int> probePauseMs{BootProbe{}.pauseMs};
std::atomic<int> probeLimitMs{BootProbe{}.limitMs};

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool rowPresent(const std::string& name) {
    return instanceList().findRow(name) >= 0;
}

// The device behind the instance, for the probe, as the selected product
// addresses it.
void attachForProbe(AdbDevice& device, const std::string& name) {
    const ProductOps* product = selectedProduct(productState().snapshot());
    if (!product) return;
    const DeviceAddress address = product->probeAddress(name);
    device.attach(kHost, address.adbPort, address.byConsoleIndex, address.consoleIndex);
}

void runAutomaticScript(const BootSources& sources) {
    if (sources.readSetting("autoAdbState") != "1") return;
    const std::string script = sources.readSetting("autoAdb");
    if (script.empty()) return;
    if (!sources.showFeedback("运行脚本:" + script)) return;
    const std::string path = sources.scriptPath(script);
    if (!sources.fileExists(path)) {
        sources.showFeedback("脚本“" + script + "”不存在");
        return;
    }
    sources.pause(kScriptPauseMs);
    if (sources.adbRefused()) {
        sources.showFeedback("雷电暂不支持ADB批处理");
        return;
    }
    const std::vector<std::string> lines = splitScriptLines(sources.readFile(path));
    const std::string port = sources.rowPort();
    BatchRunnerSteps steps;
    steps.showStatus = sources.showFeedback;
    steps.attach = [&] { sources.attach(port); };
    steps.runLine = sources.runLine;
    steps.progressPrefix = "脚本已执行";
    steps.doneText = "脚本执行完成";
    runBatchLines(lines, steps);
}

BootWorkerSources programSources() {
    BootWorkerSources sources;
    sources.readSetting = readSetting;
    sources.findInstanceRow = findInstanceRow;
    sources.bootInstance = [](const std::string& name) { bootInstance(name); };
    sources.startThread = platform::startDetachedThread;
    return sources;
}

}  // namespace

void pollBootQueue(BootQueue& queue, const BootWorkerSources& sources) {
    if (queue.count() == 0) return;
    const bool oneAfterAnother = sources.readSetting && sources.readSetting("startType") == "1";
    // Names queued while this poll runs wait for the next one.
    const int taking = oneAfterAnother ? 1 : queue.count();
    for (int k = 0; k < taking; ++k) {
        std::string name;
        if (!queue.takeForBoot(name)) return;
        if (!sources.findInstanceRow || sources.findInstanceRow(name) < 0 || !sources.bootInstance) {
            queue.endBoot(name);
            continue;
        }
        if (oneAfterAnother) {
            sources.bootInstance(name);
            continue;
        }
        auto boot = [boot = sources.bootInstance, name] { boot(name); };
        // Without a thread the boot runs here rather than be lost.
        if (!sources.startThread || !sources.startThread(boot)) boot();
    }
}

void processBootQueue() {
    const BootWorkerSources sources = programSources();
    for (;;) {
        pollBootQueue(bootQueue(), sources);
        sleepMs(kPollPauseMs);
    }
}

int findInstanceRow(const std::string& name) {
    return instanceList().findRow(name);
}

int launchInstance(const std::string& name, bool wait) {
    launchSelectedInstance(name);
    if (!wait) return 1;
    return awaitBoot(name) == ProbeEnd::Answered ? 1 : 0;
}

ProbeEnd awaitBoot(const BootProbe& probe, const ProbeSources& sources) {
    const long long start = sources.nowMs();
    auto left = [&] { return probe.limitMs - (sources.nowMs() - start); };
    for (int attempt = 0; attempt < probe.tries; ++attempt) {
        if (!sources.rowPresent()) return ProbeEnd::RowGone;
        if (left() <= 0) return ProbeEnd::GaveUp;
        if (sources.probeOnce()) return ProbeEnd::Answered;
        if (!sources.rowPresent()) return ProbeEnd::RowGone;
        const long long pause = std::min<long long>(probe.pauseMs, left());
        if (pause > 0) sources.pause(static_cast<int>(pause));
    }
    return sources.rowPresent() ? ProbeEnd::GaveUp : ProbeEnd::RowGone;
}

ProbeEnd awaitBoot(const std::string& name) {
    AdbDevice device;
    attachForProbe(device, name);
    ProbeSources sources;
    sources.probeOnce = [&] { return !device.runCommand(kProbeCommand).empty(); };
    sources.rowPresent = [&] { return rowPresent(name); };
    sources.pause = sleepMs;
    sources.nowMs = [] { return static_cast<long long>(platform::monotonicMs()); };
    return awaitBoot(bootProbe(), sources);
}

void bootInstance(const BootSources& sources) {
    if (!sources.showFeedback("正在开机中")) return;
    const ProbeEnd end = sources.launchAndWait();
    if (end == ProbeEnd::RowGone) return;
    if (end == ProbeEnd::GaveUp) {
        sources.showFeedback("开机超时");
        return;
    }
    if (!sources.showFeedback("开机完成")) return;
    runAutomaticScript(sources);
}

BootSources bootSources(const std::string& name) {
    BootSources sources;
    sources.readSetting = readSetting;
    sources.showFeedback = [name](const std::string& text) {
        return instanceList().setCellOfName(name, kColumnFeedback, text);
    };
    sources.launchAndWait = [name] {
        BootUnderway underway(bootQueue(), name);
        launchSelectedInstance(name);
        return awaitBoot(name);
    };
    sources.scriptPath = [](const std::string& script) { return scriptPath(platform::programFolder(), script); };
    sources.fileExists = platform::fileExists;
    sources.readFile = [](const std::string& path) {
        std::string text;
        if (!platform::readWholeFile(path, text)) text.clear();
        return text;
    };
    sources.adbRefused = [] { return selectedProductRefuses(kAdbOnPorts); };
    sources.rowPort = [name] { return instanceList().cellOfName(name, kColumnAdbPort); };
    sources.pause = sleepMs;
    // One controller for the whole script, shared by the two steps.
    auto device = std::make_shared<AdbDevice>();
    sources.attach = [device](const std::string& port) { device->attach(kHost, port); };
    sources.runLine = [device](const std::string& line) { executeScriptLine(*device, line); };
    return sources;
}

void bootInstance(const std::string& name) {
    bootInstance(bootSources(name));
}

BootProbe bootProbe() {
    return BootProbe{probeTries.load(), probePauseMs.load(), probeLimitMs.load()};
}

void setBootProbeForTests(BootProbe probe) {
    probeTries = probe.tries;
    probePauseMs = probe.pauseMs;
    probeLimitMs = probe.limitMs;
}
