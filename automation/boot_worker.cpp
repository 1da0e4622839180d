#include "automation/boot_worker.h"

#include <atomic>
#include <thread>

#include "automation/boot_queue.h"
#include "automation/progress.h"
#include "automation/script_interpreter.h"
#include "automation/script_line.h"
#include "automation/script_names.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/launch_close.h"
#include "catalogue/product_memu.h"
#include "catalogue/product_nox.h"
#include "core/settings.h"
#include "core/text_replace.h"
#include "device/adb_device.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace {

constexpr int kPollPauseMs = 100;
constexpr int kScriptPauseMs = 3000;
constexpr const char* kProbeCommand = "shell dumpsys activity | findstr mFocusedActivity";

std::atomic<int> probeTries{BootProbe{}.tries};
std::atomic<int> probePauseMs{BootProbe{}.pauseMs};

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void showFeedback(const std::string& name, const std::string& text) {
    instanceList().setCellOfName(name, kColumnFeedback, text);
}

// The device behind the instance, for the probe: adb on the port from the
// instance's files, or LDPlayer's own tool with the instance's index.
void attachForProbe(AdbDevice& device, const std::string& name) {
    const ProductSnapshot state = productState().snapshot();
    if (!state.selectedKind) return;
    switch (*state.selectedKind) {
        case EmulatorKind::Memu:
            device.attach("127.0.0.1", readMemuAdbPort(name));
            return;
        case EmulatorKind::Nox: {
            std::string id = name;
            device.attach("127.0.0.1", readNoxAdbPort(id));
            return;
        }
        case EmulatorKind::LdPlayer:
            device.attach("127.0.0.1", "", true, replaceAll(name, "leidian", ""));
            return;
    }
}

void runAutomaticScript(const std::string& name) {
    if (readSetting("autoAdbState") != "1") return;
    const std::string script = readSetting("autoAdb");
    if (script.empty()) return;
    showFeedback(name, "运行脚本:" + script);
    const std::string path = scriptFolder() + script + ".txt";
    if (!platform::fileExists(path)) {
        showFeedback(name, "脚本“" + script + "”不存在");
        return;
    }
    sleepMs(kScriptPauseMs);
    if (getSelectedKindName() == kLdPlayerName) {
        showFeedback(name, "雷电暂不支持ADB批处理");
        return;
    }
    std::string text;
    if (!platform::readWholeFile(path, text)) text.clear();
    const std::vector<std::string> lines = splitScriptLines(text);
    const std::string port = instanceList().cellOfName(name, kColumnAdbPort);
    showFeedback(name, "正在解析");
    AdbDevice device;
    device.attach("127.0.0.1", port);
    const long long total = static_cast<long long>(lines.size());
    for (long long i = 1; i <= total; ++i) {
        showFeedback(name, "脚本已执行" + std::to_string(progressPercent(i, total)) + "%");
        executeScriptLine(device, lines[static_cast<size_t>(i - 1)]);
    }
    showFeedback(name, "脚本执行完成");
}

BootWorkerSources programSources() {
    BootWorkerSources sources;
    sources.readSetting = readSetting;
    sources.findInstanceRow = findInstanceRow;
    sources.bootInstance = bootInstance;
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
    AdbDevice device;
    launchSelectedInstance(name);
    if (!wait) return 1;
    attachForProbe(device, name);
    const BootProbe probe = bootProbe();
    for (int attempt = 0; attempt < probe.tries; ++attempt) {
        if (!device.runCommand(kProbeCommand).empty()) return 1;
        sleepMs(probe.pauseMs);
    }
    return 0;
}

void bootInstance(const std::string& name) {
    showFeedback(name, "正在开机中");
    bool booted = false;
    {
        BootUnderway underway(bootQueue(), name);
        booted = launchInstance(name, true) != 0;
    }
    if (!booted) {
        showFeedback(name, "开机超时");
        return;
    }
    showFeedback(name, "开机完成");
    runAutomaticScript(name);
}

BootProbe bootProbe() {
    return BootProbe{probeTries.load(), probePauseMs.load()};
}

void setBootProbeForTests(BootProbe probe) {
    probeTries = probe.tries;
    probePauseMs = probe.pauseMs;
}
