// Command ids of the main window's own menus and controls. Ids 1 to 99 belong
// to the boot-script popup, so everything here starts at 1000.
#pragma once

#include <cstddef>
#include <optional>

#include "catalogue/emulator_kind.h"

enum CommandId : int {
    // Menu "模拟器配置": under "默认模拟器" one item per row of the product
    // table, ids from kCmdProductFirst in the table's order.
    kCmdProductFirst = 1001,
    kCmdSequentialBoot = 1004,
    kCmdSimultaneousBoot,
    kCmdBindInstances,
    kCmdTimerConfig,
    kCmdTimedMode,
    kCmdCommandMode,
    kCmdInterruptMode,
    kCmdPlanOff,
    // Menu "脚本配置"
    kCmdAutoRunOn,
    kCmdAutoRunOff,
    // Menu "网络配置"
    kCmdRelayConfig,
    kCmdRelayOn,
    kCmdRelayOff,
    // Menu "更多..."
    kCmdAboutInstructions,
    kCmdAboutRunPlan,
    kCmdAbout,
    kCmdJoinUs,
    // Popup "模拟器右键菜单"
    kCmdCheckSelected,
    kCmdUncheckSelected,
    kCmdViewPackage,
    kCmdScreenSnapshot,

    // Buttons along the top edge
    kCmdPowerOn = 2001,
    kCmdPowerOff,
    kCmdClone,
    kCmdDelete,
    kCmdArrange,
    kCmdInstallApk,
    kCmdAdbBatch,
    kCmdScreenshot,
    kCmdApiHelp,

    kIdInstanceList = 3001,
    kIdStatusBar,
};

static_assert(kCmdProductFirst + kEmulatorKinds.size() <= kCmdSequentialBoot, "the product items need more ids");

constexpr int productCommand(size_t row) {
    return kCmdProductFirst + static_cast<int>(row);
}

// The product row whose item has that id, if any.
constexpr std::optional<size_t> productRowOfCommand(int id) {
    if (id < kCmdProductFirst || id >= productCommand(kEmulatorKinds.size())) return std::nullopt;
    return static_cast<size_t>(id - kCmdProductFirst);
}

// The relay heartbeat timer of the main window.
constexpr unsigned kRelayHeartbeatTimerId = 1;
// Tries again to add the notification icon after an add failed.
constexpr unsigned kTrayRetryTimerId = 2;
