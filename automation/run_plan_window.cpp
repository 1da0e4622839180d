#include "automation/run_plan_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "automation/plan_window_rows.h"
#include "automation/task_file.h"
#include "catalogue/instance_list.h"
#include "core/settings.h"
#include "ui/modal_window.h"
#include "ui/window_table.h"

namespace {

using ui::ColumnRow;
using ui::ControlKind;
using ui::ControlRow;

bool isTicked(HWND checkBox) {
    return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void tick(HWND checkBox) {
    SendMessageW(checkBox, BM_SETCHECK, BST_CHECKED, 0);
}

// "运行计划"
enum PlanControl : int {
    kPlanLabel1 = 100,  // 标签1
    kPlanList,          // 超级列表框_运行计划
    kPlanSelectAll,     // 按钮_全选
    kPlanRemove,        // 按钮_删除计划
    kPlanAdd,           // 按钮_关闭
    kPlanLabel2,        // 标签2
    kPlanLimit,         // 编辑框_运行限制
    kPlanAutoAdd,       // 选择框_新增加入
    kPlanIndex,         // 标签3
    kPlanReset,         // 按钮_重置
};

constexpr const char* kPlanCaption = "运行计划";
constexpr int kPlanWidth = 450;
constexpr int kPlanHeight = 445;

constexpr ControlRow kPlanControls[] = {
    {kPlanLabel1, ControlKind::Label, "请选择加入运行计划的模拟器：", 4, 0, 173, 27},
    {kPlanList, ControlKind::CheckListView, "", 0, 28, 442, 315},
    {kPlanSelectAll, ControlKind::Button, "全选", 8, 353, 56, 28},
    {kPlanRemove, ControlKind::Button, "删除计划", 310, 353, 62, 28},
    {kPlanAdd, ControlKind::Button, "加入计划", 375, 353, 62, 28},
    {kPlanLabel2, ControlKind::Label, "模拟器同时开机限制：", 104, 363, 120, 15},
    {kPlanLimit, ControlKind::Edit, "1", 223, 360, 30, 20},
    {kPlanAutoAdd, ControlKind::CheckBox, "发现新模拟器立即加入计划", 7, 395, 177, 15},
    {kPlanIndex, ControlKind::Label, "当前运行排序：0", 194, 395, 110, 15},
    {kPlanReset, ControlKind::Button, "重置", 310, 390, 44, 24},
};

constexpr ColumnRow kPlanColumns[] = {
    {"#", 35, LVCFMT_LEFT},
    {"模拟器序号", 120, LVCFMT_CENTER},
    {"模拟器备注", 120, LVCFMT_CENTER},
    {"模拟器端口", 80, LVCFMT_CENTER},
    {"运行计划", 80, LVCFMT_CENTER},
};

struct PlanBinding {
    const char* value;  // of the instance's task-file key
    const char* mark;
};
constexpr PlanBinding kAddToPlan{"1", kPlanMarkAdded};
constexpr PlanBinding kRemoveFromPlan{"0", kPlanMarkRemoved};

// Every value comes from the settings or the task file when the window opens
// and goes back at once on each action; the task file is always the one of
// the product selected at the moment of the call.
class RunPlanWindow : public ui::ModalWindow {
protected:
    void onCreate() override { onRunPlanWindowCreated(); }

    void onCommand(int id, int code) override {
        if (id == kPlanLimit) {
            if (code == EN_CHANGE) onPlanLimitChanged();
            return;
        }
        if (code != BN_CLICKED) return;
        switch (id) {
            case kPlanAdd: bindTicked(kAddToPlan); break;
            case kPlanRemove: bindTicked(kRemoveFromPlan); break;
            case kPlanSelectAll: onPlanSelectAllClicked(); break;
            case kPlanReset: onPlanResetClicked(); break;
            case kPlanAutoAdd: onAutoAddClicked(); break;
            default: break;
        }
    }

    void onNotify(const NMHDR& header) override {
        if (header.idFrom == kPlanList && header.code == NM_DBLCLK) onPlanListDoubleClicked();
    }

private:
    HWND list() const { return control(kPlanList); }

    void onRunPlanWindowCreated() {
        ui::createControls(handle(), kPlanControls, font());
        ui::addListColumns(list(), kPlanColumns);
        if (readSetting("taskAutoAdd") == "1") tick(control(kPlanAutoAdd));
        ui::setControlText(control(kPlanIndex), planIndexText(readTaskSetting("index")));
        for (const PlanWindowRow& row : planWindowRows(instanceList().snapshot(), readTaskSetting)) {
            const int item = ui::appendListRow(list(), row.cells[kPlanColumnNumber]);
            for (int column = kPlanColumnName; column < kPlanColumnCount; ++column)
                ui::setListCell(list(), item, column, row.cells[column]);
            rowNames.push_back(row.cells[kPlanColumnName]);
        }
        // Setting the text raises EN_CHANGE; it is not the user's change, and
        // an unset "taskMax" must stay unset.
        filling = true;
        ui::setControlText(control(kPlanLimit), readSetting("taskMax"));
        filling = false;
    }

    // onAddToPlanClicked and onRemoveFromPlanClicked. Ticks stay as they are;
    // the main list and the plan list follow at the monitor's next cycle.
    void bindTicked(const PlanBinding& binding) {
        const int rows = std::min(ListView_GetItemCount(list()), static_cast<int>(rowNames.size()));
        for (int row = 0; row < rows; ++row) {
            if (!ui::listRowChecked(list(), row)) continue;
            writeTaskSetting(rowNames[static_cast<size_t>(row)], binding.value);
            ui::setListCell(list(), row, kPlanColumnMark, binding.mark);
        }
    }

    void onPlanSelectAllClicked() {
        const SelectAllStep step = selectAllStep(ui::controlText(control(kPlanSelectAll)));
        ui::setControlText(control(kPlanSelectAll), step.nextCaption);
        const int rows = ListView_GetItemCount(list());
        for (int row = 0; row < rows; ++row) ui::setListRowChecked(list(), row, step.tick);
    }

    void onPlanListDoubleClicked() {
        // The click before the double click has made the row under the pointer the focused one.
        const int row = ListView_GetNextItem(list(), -1, LVNI_FOCUSED);
        if (row < 0) return;
        ui::setListRowChecked(list(), row, !ui::listRowChecked(list(), row));
    }

    void onPlanResetClicked() {
        writeTaskSetting("index", "0");
        ui::setControlText(control(kPlanIndex), planIndexText("0"));
    }

    void onAutoAddClicked() { writeSetting("taskAutoAdd", isTicked(control(kPlanAutoAdd)) ? "1" : "0"); }

    void onPlanLimitChanged() {
        // Nothing is validated: the tick reads the text as a number.
        if (!filling) writeSetting("taskMax", ui::controlText(control(kPlanLimit)));
    }

    bool filling = false;
    // Each row's instance name as the window put it in, the task file's key:
    // the cell's text would lose a character that 936 lacks.
    std::vector<std::string> rowNames;
};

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

// Only "保存" stores anything; closing the window any other way drops the edits.
class TimerConfigWindow : public ui::ModalWindow {
protected:
    void onCreate() override { onTimerConfigWindowCreated(); }

    void onCommand(int id, int code) override {
        if (id == kTimerSave && code == BN_CLICKED) onTimerConfigSaveClicked();
    }

private:
    void onTimerConfigWindowCreated() {
        ui::createControls(handle(), kTimerControls, font());
        ui::setControlText(control(kTimerRunTime), readSetting("taskRunTime"));
        if (readSetting("taskRunWhile") == "1") tick(control(kTimerLoop));
    }

    void onTimerConfigSaveClicked() {
        writeSetting("taskRunTime", ui::controlText(control(kTimerRunTime)));
        writeSetting("taskRunWhile", isTicked(control(kTimerLoop)) ? "1" : "0");
        close();
    }
};

}  // namespace

void onBindInstancesMenu(HWND owner) {
    RunPlanWindow window;
    window.run(owner, kPlanCaption, kPlanWidth, kPlanHeight);
}

void onTimerConfigMenu(HWND owner) {
    TimerConfigWindow window;
    window.run(owner, kTimerCaption, kTimerWidth, kTimerHeight);
}
