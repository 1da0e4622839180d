// Command ids of the main window's own menus and controls. Ids 1 to 99 belong
// to the boot-script popup, so everything here starts at 1000.
#pragma once

enum CommandId : int {
    // Menu "模拟器配置"
    kCmdLdPlayer = 1001,
    kCmdNox,
    kCmdMemu,
    kCmdSequentialBoot,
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

// The relay heartbeat timer of the main window.
constexpr unsigned kRelayHeartbeatTimerId = 1;
// Tries again to add the notification icon after an add failed.
constexpr unsigned kTrayRetryTimerId = 2;
