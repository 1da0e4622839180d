// The main window's layout as constant tables; one loop per table creates the
// controls, so this file reads like the layout it implements.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <iterator>

#include "resources/resource.h"
#include "shell/command_ids.h"
#include "ui/window_table.h"

constexpr const char* kMainWindowCaption = "澜拓群控模拟器 - 3.12";
// Outer size including frame, caption and menu bar, so the client area is smaller.
constexpr int kMainWindowWidth = 852;
constexpr int kMainWindowHeight = 584;
constexpr const char* kTrayIconTip = "栖桐群控模拟器";
constexpr UINT kTrayIconId = 1;

// One tool button. Its id is both the command sent on a click and the key by which WM_DRAWITEM
// finds the row.
struct ButtonLayout {
    int id;
    const char* caption;
    // Pixels from the left edge of the client area.
    int left;
    int iconId;
};

// 8 + 56 ends the buttons at 64, six pixels above the list at 70.
constexpr int kButtonTop = 8;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 56;
constexpr int kButtonPictureSize = 30;

// The positions are set by hand: the first five step by 72, a 70 wide button and a gap of 2, and
// the last ends at 767 + 70 = 837, inside the list's right edge at 9 + 832 = 841.
constexpr ButtonLayout kButtons[] = {
    {kCmdPowerOn, "开机", 9, IDI_BUTTON_POWER_ON},             // 超级按钮_功能_开机
    {kCmdPowerOff, "关机", 81, IDI_BUTTON_POWER_OFF},          // 超级按钮_功能_关机
    {kCmdClone, "复制", 153, IDI_BUTTON_CLONE},                // 超级按钮_功能_克隆
    {kCmdDelete, "删除", 225, IDI_BUTTON_DELETE},              // 超级按钮_功能_删除
    {kCmdArrange, "排版", 297, IDI_BUTTON_ARRANGE},            // 超级按钮_功能_排版
    {kCmdInstallApk, "批量安装", 376, IDI_BUTTON_INSTALL},     // 超级按钮_功能_安装apk
    {kCmdAdbBatch, "ADB批处理", 455, IDI_BUTTON_ADB},          // 超级按钮_功能_执行ADB
    {kCmdScreenshot, "截图助手", 690, IDI_BUTTON_CAPTURE},     // 超级按钮_功能_抓图
    {kCmdApiHelp, "API接口", 767, IDI_BUTTON_API},             // 超级按钮_功能_API接口
};

// 超级列表框_模拟器信息
constexpr int kListLeft = 9;
constexpr int kListTop = 70;
constexpr int kListWidth = 832;
constexpr int kListHeight = 439;
constexpr const char* kListFontFace = "宋体";
constexpr int kListFontPoints = 9;

constexpr ui::ColumnRow kInstanceColumns[] = {
    {"ID", 30, LVCFMT_LEFT},
    {"设备名", 100, LVCFMT_CENTER},
    {"模拟器备注", 180, LVCFMT_CENTER},
    {"设备状态", 100, LVCFMT_CENTER},
    {"设备端口", 90, LVCFMT_CENTER},
    {"运行时长", 90, LVCFMT_CENTER},
    {"实时反馈", 190, LVCFMT_CENTER},
    {"计划", 45, LVCFMT_CENTER},
};

// 状态条1
struct PaneLayout {
    // The pane's own width; createControls adds these up to get the edges.
    int width;
    const char* text;
};

// The index here is the pane number that setStatusText takes.
constexpr PaneLayout kStatusPanes[] = {
    {230, " 映射地址：未开启"},
    {420, " 任务计划：无"},
};

using ui::kMenuSeparator;
using ui::MenuRow;

// The menu bar up to the product items, which the product table gives.
constexpr MenuRow kMenuBarHead[] = {
    {0, "模拟器配置", 0},
    {1, "默认模拟器", 0},
};
constexpr int kProductItemLevel = 2;

constexpr MenuRow kMenuBarTail[] = {
    {1, "开机方式", 0},
    {2, "轮流开机", kCmdSequentialBoot},
    {2, "同时开机", kCmdSimultaneousBoot},
    {1, "运行计划", 0},
    {2, "绑定模拟器", kCmdBindInstances},
    {2, "配置定时计划", kCmdTimerConfig},
    {2, "计划模式", 0},
    {3, "定时模式", kCmdTimedMode},
    {3, "指令模式", kCmdCommandMode},
    {3, "中断模式", kCmdInterruptMode},
    {3, "关闭计划", kCmdPlanOff},
    {0, "脚本配置", 0},
    {1, "自动运行批处理", 0},
    {2, "开启", kCmdAutoRunOn},
    {2, "关闭", kCmdAutoRunOff},
    {0, "网络配置", 0},
    {1, "配置映射端口", kCmdRelayConfig},
    {1, "映射API接口", 0},
    {2, "开启", kCmdRelayOn},
    {2, "关闭", kCmdRelayOff},
    {0, "更多...", 0},
    {1, "关于qoz指令", kCmdAboutInstructions},
    {1, "关于运行计划", kCmdAboutRunPlan},
    {1, "关于澜拓群控", kCmdAbout},
    {1, "-", kMenuSeparator},
    {1, "加入我们", kCmdJoinUs},
};

struct MenuBarRows {
    MenuRow rows[std::size(kMenuBarHead) + kEmulatorKinds.size() + std::size(kMenuBarTail)];
};

constexpr MenuBarRows kMenuBarRows = [] {
    MenuBarRows bar{};
    size_t n = 0;
    for (const MenuRow& row : kMenuBarHead) bar.rows[n++] = row;
    for (size_t k = 0; k < kEmulatorKinds.size(); ++k)
        bar.rows[n++] = {kProductItemLevel, kEmulatorKinds[k].menuItem, productCommand(k)};
    for (const MenuRow& row : kMenuBarTail) bar.rows[n++] = row;
    return bar;
}();
constexpr const auto& kMenuBar = kMenuBarRows.rows;

// 模拟器右键菜单: never in the menu bar, popped up over the instance list.
constexpr MenuRow kInstancePopup[] = {
    {0, "勾选框选区域", kCmdCheckSelected},
    {0, "取消勾选区域", kCmdUncheckSelected},
    {0, "-", kMenuSeparator},
    {0, "查看当前包名", kCmdViewPackage},
    {0, "获取屏幕快照", kCmdScreenSnapshot},
};
