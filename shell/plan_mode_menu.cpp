#include "shell/plan_mode_menu.h"

#include "core/settings.h"
#include "shell/command_ids.h"
#include "shell/main_window.h"

namespace {

constexpr int kModeItems[] = {kCmdTimedMode, kCmdCommandMode, kCmdInterruptMode, kCmdPlanOff};

void choose(MainWindow& window, const char* taskType, int item) {
    writeSetting("taskType", taskType);
    for (int each : kModeItems) window.setMenuChecked(each, each == item);
}

}  // namespace

void onTimedModeMenu(MainWindow& window) {
    // The tick shows the timed text within its next cycle.
    choose(window, "1", kCmdTimedMode);
}

void onCommandModeMenu(MainWindow& window) {
    choose(window, "2", kCmdCommandMode);
    // The tick writes nothing in this mode, so the text is shown here; a tick
    // text still on its way was made for another mode and is dropped.
    window.setStatusText(1, "任务计划：指令模式");
}

void onInterruptModeMenu(MainWindow& window) {
    choose(window, "3", kCmdInterruptMode);
}

void onPlanOffMenu(MainWindow& window) {
    choose(window, "0", kCmdPlanOff);
}
