#include "shell/startup.h"

#include <memory>

#include "api/api_handler.h"
#include "api/http_server.h"
#include "automation/boot_queue.h"
#include "automation/boot_worker.h"
#include "automation/run_plan.h"
#include "automation/task_file.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_monitor.h"
#include "catalogue/instance_probes.h"
#include "catalogue/launch_close.h"
#include "core/settings.h"
#include "catalogue/switches.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"
#include "shell/boot_script_menu.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"
#include "shell/main_window_proc.h"

namespace {

int commandOf(SwitchMark mark) {
    switch (mark.group) {
        case SwitchMark::Group::Product: return productCommand(emulatorKindRow(mark.kind));
        case SwitchMark::Group::SequentialBoot: return kCmdSequentialBoot;
        case SwitchMark::Group::SimultaneousBoot: return kCmdSimultaneousBoot;
    }
    return 0;
}

void wireCatalogue(MainWindow& window) {
    instanceList().setChangeListener([&window] { window.requestInstanceSync(); });
    installSwitchMarkSetter([&window](SwitchMark mark, bool checked) { window.requestMenuCheck(commandOf(mark), checked); });

    MonitorSources sources = productMonitorSources();
    sources.readTaskSetting = [recent = std::make_shared<RecentTaskFile>()](const std::string& key,
                                                                            const std::string& fallback) {
        return recent->get().readOr(key, fallback);
    };
    sources.writeTaskSetting = writeTaskSetting;
    sources.waitingBootCount = [](const std::vector<std::string>& running) { return bootQueue().waitingCount(running); };
    RunPlanSources plan;
    plan.readSetting = readSetting;
    plan.readTaskSetting = readTaskSetting;
    plan.writeTaskSetting = writeTaskSetting;
    plan.planNames = [] { return planNames().names(); };
    plan.isInstanceRunning = [](const std::string& name) { return isInstanceRunning(name); };
    plan.queueBoot = [](const std::string& name) { bootQueue().append(name); };
    plan.closeInstance = closeInstance;
    plan.timedCloses = std::make_shared<TimedCloses>(platform::commandLimitMs());
    plan.clockMs = [] { return static_cast<long long>(platform::monotonicMs()); };
    plan.showStatus = [&window](const std::string& text, const std::string& taskType) {
        window.requestStatusText(1, text, taskType);
    };
    sources.tickRunPlan = [plan](int activeCount, const std::vector<std::string>& names,
                                 const std::vector<int>& uptimes) { tickRunPlan(plan, activeCount, names, uptimes); };
    sources.setBindMenuCaption = [&window](const std::string& caption) { window.requestBindCaption(caption); };
    installMonitorSources(std::move(sources));
}

void selectStoredProduct(MainWindow& window) {
    const std::string stored = readSetting("mnqDefault");
    const EmulatorKindInfo* kind = findKindBySettingCode(stored);
    if (!kind) return;
    window.setMenuChecked(productCommand(emulatorKindRow(kind->kind)), true);
    selectEmulatorKind(kind->kind);
}

// Shows the stored mode without writing it back. Modes 1 to 3 also set the status text; "0" and an
// empty value only check the off item, and any other value changes nothing.
void showPlanMode(MainWindow& window) {
    const std::string mode = readSetting("taskType");
    if (mode == "1") {
        window.setMenuChecked(kCmdTimedMode, true);
        window.setStatusText(1, "任务计划：定时模式");
    } else if (mode == "2") {
        window.setMenuChecked(kCmdCommandMode, true);
        window.setStatusText(1, "任务计划：指令模式");
    } else if (mode == "3") {
        window.setMenuChecked(kCmdInterruptMode, true);
        window.setStatusText(1, "任务计划：中断模式");
    } else if (mode == "0" || mode.empty()) {
        window.setMenuChecked(kCmdPlanOff, true);
    }
}

}  // namespace

void onMainWindowCreated(MainWindow& window) {
    window.showTrayIcon();
    wireCatalogue(window);
    selectStoredProduct(window);
    showPlanMode(window);
    window.setMenuChecked(readSetting("autoAdbState") == "1" ? kCmdAutoRunOn : kCmdAutoRunOff, true);
    window.setMenuChecked(readSetting("startType") == "1" ? kCmdSequentialBoot : kCmdSimultaneousBoot, true);
    window.setMenuChecked(kCmdRelayOff, true);
    startHttpServer(8088, handleHttpRequest, "");  // a port in use leaves the API off, silently
    platform::startDetachedThread([] { monitorInstanceList(0); });
    platform::startDetachedThread(processBootQueue);
    const auto postRebuild = [&window] { window.requestBootScriptMenu(); };
    buildBootScriptMenu(window.handle(), postRebuild);
    hookMainWindowProc(window.handle(), postRebuild);
}
