#include "automation/run_plan_window.h"

#include "core/settings.h"
#include "platform/modal_window.h"
#include "platform/window_table.h"

namespace {

using platform::ControlKind;
using platform::ControlRow;

// "定时器配置"
enum TimerControl : int {
    kTimerLabel1 = 100,  // 标签1
    kTimerRunTime,       // 编辑框_运行限时
    kTimerLabel2,        // 标签2
    kTimerLoop,          // 选择框_重新循环
    kTimerSave,          // 按钮_保存
};

constexpr const char* kTimerCaption = "定时器配置";
constexpr int kTimerWidth = 268;
constexpr int kTimerHeight = 137;

constexpr ControlRow kTimerControls[] = {
    {kTimerLabel1, ControlKind::Label, "单个模拟器限时：", 24, 16, 96, 24},
    {kTimerRunTime, ControlKind::Edit, "", 120, 16, 48, 21},
    {kTimerLabel2, ControlKind::Label, "分钟", 176, 16, 40, 24},
    {kTimerLoop, ControlKind::CheckBox, "完成后重新循环", 24, 48, 136, 24},
    {kTimerSave, ControlKind::Button, "保存", 184, 72, 64, 32},
};

class TimerConfigWindow : public platform::ModalWindow {
protected:
    void onCreate() override {
        platform::createControls(handle(), kTimerControls, font());
        platform::setControlText(control(kTimerRunTime), readSetting("taskRunTime"));
        if (readSetting("taskRunWhile") == "1") SendMessageW(control(kTimerLoop), BM_SETCHECK, BST_CHECKED, 0);
    }

    void onCommand(int id, int code) override {
        if (id != kTimerSave || code != BN_CLICKED) return;
        writeSetting("taskRunTime", platform::controlText(control(kTimerRunTime)));
        const bool loop = SendMessageW(control(kTimerLoop), BM_GETCHECK, 0, 0) == BST_CHECKED;
        writeSetting("taskRunWhile", loop ? "1" : "0");
        close();
    }
};

}  // namespace

void onBindInstancesMenu(HWND) {}

void onTimerConfigMenu(HWND owner) {
    TimerConfigWindow window;
    window.run(owner, kTimerCaption, kTimerWidth, kTimerHeight);
}
