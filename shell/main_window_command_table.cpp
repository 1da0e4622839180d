#include "shell/main_window.h"

#include <optional>

#include "automation/adb_batch_window.h"
#include "automation/run_plan_window.h"
#include "catalogue/instance_list.h"
#include "catalogue/window_tiling.h"
#include "device/apk_install_window.h"
#include "device/package_window.h"
#include "device/screenshot_window.h"
#include "shell/about_windows.h"
#include "shell/command_ids.h"
#include "shell/main_window_commands.h"
#include "shell/plan_mode_menu.h"
#include "shell/relay_menu.h"
#include "shell/switch_menu.h"

namespace {

// The main window's commands: one row per menu item and button; the product
// items come from the product table.
struct CommandRow {
    int id;
    void (*run)(MainWindow& window);
};

// A row whose id another row or a product item has would never run.
template <size_t N>
constexpr bool idsDistinct(const CommandRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (productRowOfCommand(rows[i].id)) return false;
        for (size_t j = i + 1; j < N; ++j) {
            if (rows[i].id == rows[j].id) return false;
        }
    }
    return true;
}

}  // namespace

void MainWindow::onCommand(int id) {
    // Inside the member, so that the rows may reach the list view.
    static constexpr CommandRow kCommands[] = {
        {kCmdSequentialBoot, [](MainWindow&) { onSequentialBootMenu(); }},
        {kCmdSimultaneousBoot, [](MainWindow&) { onSimultaneousBootMenu(); }},
        {kCmdCheckSelected, [](MainWindow& w) { w.listView.setSelectedChecked(instanceList(), true); }},
        {kCmdUncheckSelected, [](MainWindow& w) { w.listView.setSelectedChecked(instanceList(), false); }},
        {kCmdBindInstances, [](MainWindow& w) { onBindInstancesMenu(w.window); }},
        {kCmdTimerConfig, [](MainWindow& w) { onTimerConfigMenu(w.window); }},
        {kCmdTimedMode, [](MainWindow& w) { onTimedModeMenu(w); }},
        {kCmdCommandMode, [](MainWindow& w) { onCommandModeMenu(w); }},
        {kCmdInterruptMode, [](MainWindow& w) { onInterruptModeMenu(w); }},
        {kCmdPlanOff, [](MainWindow& w) { onPlanOffMenu(w); }},
        {kCmdViewPackage, [](MainWindow& w) { onViewPackageMenu(w.window); }},
        {kCmdScreenSnapshot, [](MainWindow&) {}},  // does nothing, on purpose
        {kCmdPowerOn, [](MainWindow&) { powerOnChecked(); }},
        {kCmdPowerOff, [](MainWindow&) { powerOffChecked(); }},
        {kCmdClone, [](MainWindow& w) { showSuspendedNotice(w.window); }},
        {kCmdDelete, [](MainWindow& w) { showSuspendedNotice(w.window); }},
        {kCmdInstallApk, [](MainWindow& w) { onInstallApkClicked(w.window); }},
        {kCmdAdbBatch, [](MainWindow& w) { onAdbBatchClicked(w.window); }},
        {kCmdScreenshot, [](MainWindow& w) { onScreenshotClicked(w.window); }},
        {kCmdApiHelp, [](MainWindow&) { openApiHelp(); }},
        {kCmdArrange, [](MainWindow&) { onArrangeClicked(); }},
        {kCmdRelayConfig, [](MainWindow& w) { onRelayConfigMenu(w.window); }},
        {kCmdRelayOn, [](MainWindow& w) { onRelayOnMenu(w); }},
        {kCmdRelayOff, [](MainWindow& w) { onRelayOffMenu(w); }},
        {kCmdAboutInstructions, [](MainWindow& w) { onAboutInstructionsMenu(w.window); }},
        {kCmdAboutRunPlan, [](MainWindow& w) { onAboutRunPlanMenu(w.window); }},
        {kCmdAbout, [](MainWindow& w) { onAboutMenu(w.window); }},
        {kCmdJoinUs, [](MainWindow& w) { onJoinUsMenu(w.window); }},
    };
    static_assert(idsDistinct(kCommands), "each command needs an id of its own");
    if (const std::optional<size_t> row = productRowOfCommand(id)) {
        onProductMenu(*row);
        return;
    }
    for (const CommandRow& command : kCommands) {
        if (command.id == id) {
            command.run(*this);
            return;
        }
    }
}
