#include "automation/adb_batch_window.h"

#include <memory>
#include <string>
#include <vector>

#include "automation/adb_batch_run.h"
#include "automation/script_interpreter.h"
#include "automation/script_names.h"
#include "catalogue/instance_list.h"
#include "device/adb_device.h"
#include "device/adb_text.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"
#include "ui/modal_window.h"
#include "ui/posted_calls.h"
#include "ui/window_table.h"

namespace {

using ui::ColumnRow;
using ui::ControlKind;
using ui::ControlRow;
using ui::PostedCalls;

// "ADB批处理"
enum BatchControl : int {
    // These ids tie the rows of kBatchControls to onCommand and control(). They count up from 100,
    // so kBatchHelp is 108.
    kBatchLabel1 = 100,  // 标签1
    kBatchScripts,       // 组合框1
    kBatchRun,           // 按钮_脚本_执行
    kBatchEdit,          // 按钮_脚本_编辑
    kBatchNew,           // 按钮_脚本_新建
    kBatchLabel2,        // 标签2
    kBatchList,          // 超级列表框_ADB列表
    kBatchSelectAll,     // 按钮_全部勾选
    kBatchHelp,          // 按钮_查看Qoz指令
};

constexpr const char* kBatchCaption = "ADB批处理";
constexpr int kBatchWidth = 531;
constexpr int kBatchHeight = 276;

constexpr ControlRow kBatchControls[] = {
    {kBatchLabel1, ControlKind::Label, "请选择脚本：", 8, 13, 72, 16},
    {kBatchScripts, ControlKind::ComboList, "", 80, 11, 240, 20},
    {kBatchRun, ControlKind::Button, "执行", 336, 8, 56, 26},
    {kBatchEdit, ControlKind::Button, "编辑", 396, 8, 56, 26},
    {kBatchNew, ControlKind::Button, "新建", 456, 8, 56, 26},
    {kBatchLabel2, ControlKind::Label, "请勾选要执行的模拟器：", 8, 40, 139, 17},
    {kBatchList, ControlKind::CheckListView, "", 8, 59, 504, 157},
    {kBatchSelectAll, ControlKind::Button, "全部选中", 7, 218, 72, 28},
    {kBatchHelp, ControlKind::Button, "查看adbQoz指令", 408, 218, 104, 28},
};

enum BatchColumn : int {
    // The values are column indexes and must follow the order of kBatchColumns; a column inserted
    // there shifts the ones after it.
    kBatchColumnNumber = 0,
    kBatchColumnName = 1,
    kBatchColumnTitle = 2,
    kBatchColumnPort = 3,
    kBatchColumnStatus = 4,
};

constexpr ColumnRow kBatchColumns[] = {
    {"ID", 30, LVCFMT_LEFT},
    {"设备名", 100, LVCFMT_CENTER},
    {"模拟器备注", 180, LVCFMT_CENTER},
    {"设备端口", 90, LVCFMT_CENTER},
    {"执行进度", 100, LVCFMT_CENTER},
};

// The button's text is the only record of what its next click does, so this must equal the caption
// of kBatchSelectAll in kBatchControls.
constexpr const char* kSelectAllCaption = "全部选中";
constexpr const char* kClearAllCaption = "取消全选";
constexpr const char* kInstructionHelpUrl = "http://127.0.0.1:8088/qoz";

// A ticked row as the run found it: its place in the list and its adb port.
struct BatchTarget {
    // Counted from 0. It stays valid for the whole run because rows are added only while the
    // window is being created.
    int row;
    std::string port;
};

// Everything a run's threads touch. The window's handles are used only inside
// posted calls, which run while the window exists and never after.
struct BatchRun {
    // Each thread gets its own copy of this struct. The copies share the lines and the call queue
    // through their shared pointers, so both outlast the window if a runner is still busy.
    BatchScriptLines lines;
    std::shared_ptr<PostedCalls> calls;
    HWND list;
    HWND runButton;
};

// runBatchOnDevice: one ticked row's runner, with a device controller of its
// own; it goes on to the end of the script also after the window has closed.
void runBatchOnDevice(const BatchRun& run, const BatchTarget& target) {
    AdbDevice device;
    BatchRunnerSteps steps;
    steps.showStatus = [&](const std::string& text) {
        run.calls->post([list = run.list, row = target.row, text] {
            ui::setListCell(list, row, kBatchColumnStatus, text);
        });
        return true;
    };
    steps.attach = [&] { device.attach("127.0.0.1", target.port); };
    steps.runLine = [&](const std::string& line) { executeScriptLine(device, line); };
    runBatchLines(*run.lines, steps);
}

// startBatchRunners: a runner per ticked row, none waited for; "执行" comes
// back as soon as they are started.
void startBatchRunners(const BatchRun& run, const std::vector<BatchTarget>& targets) {
    // Each runner's lambda copies run and target, since this function can return while the runners
    // are still working.
    for (const BatchTarget& target : targets)
        platform::startDetachedThread([run, target] { runBatchOnDevice(run, target); });
    // Posted because this is not the window's thread. With no row ticked, the loop starts nothing
    // and this is all that a run does.
    run.calls->post([button = run.runButton] { EnableWindow(button, TRUE); });
}

class AdbBatchWindow : public ui::ModalWindow {
protected:
    void onCreate() override { onBatchWindowCreated(); }

    void onCommand(int id, int code) override {
        // Controls such as the combo box send their own notifications through the same message;
        // only button clicks are wanted.
        if (code != BN_CLICKED) return;
        switch (id) {
            case kBatchRun: onRunScriptClicked(); break;
            case kBatchEdit: onEditScriptClicked(); break;
            case kBatchNew: onNewScriptClicked(); break;
            case kBatchSelectAll: onBatchSelectAllClicked(); break;
            case kBatchHelp: onInstructionHelpClicked(); break;
            default: break;
        }
    }

private:
    HWND list() const { return control(kBatchList); }
    HWND scripts() const { return control(kBatchScripts); }

    void onBatchWindowCreated() {
        ui::createControls(handle(), kBatchControls, font());
        ui::addListColumns(list(), kBatchColumns);
        listScriptNames(scriptNames);
        for (const std::string& name : scriptNames)
            SendMessageW(scripts(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::widen(name).c_str()));
        for (const InstanceRow& instance : instanceList().snapshot()) {
            if (instance.cells[kColumnRunState] != "开机中") continue;
            const int row = ui::appendListRow(list(), std::to_string(ListView_GetItemCount(list()) + 1));
            ui::setListCell(list(), row, kBatchColumnName, instance.cells[kColumnName]);
            ui::setListCell(list(), row, kBatchColumnTitle, instance.cells[kColumnTitle]);
            ui::setListCell(list(), row, kBatchColumnPort, instance.cells[kColumnAdbPort]);
            rowPorts.push_back(instance.cells[kColumnAdbPort]);
        }
    }

    // The picked script's name; false (after telling the user) when none is picked.
    bool pickedScript(std::string& name) {
        const LRESULT picked = SendMessageW(scripts(), CB_GETCURSEL, 0, 0);
        if (picked < 0 || static_cast<size_t>(picked) >= scriptNames.size()) {
            MessageBoxW(handle(), platform::widen("请选择一个脚本").c_str(), platform::widen("注意").c_str(),
                        MB_OK | MB_ICONWARNING);
            return false;
        }
        name = scriptNames[static_cast<size_t>(picked)];
        return true;
    }

    void onRunScriptClicked() {
        std::string name;
        if (!pickedScript(name)) return;
        HWND runButton = control(kBatchRun);
        EnableWindow(runButton, FALSE);
        std::string text;
        if (!platform::readWholeFile(scriptPath(platform::programFolder(), name), text)) text.clear();
        const BatchRun run{batchScriptLines(text), postedCalls(), list(), runButton};
        // The ticks and ports are read here: worker threads never read the window.
        std::vector<BatchTarget> targets;
        const int rows = ListView_GetItemCount(list());
        for (int row = 0; row < rows; ++row) {
            if (ui::listRowChecked(list(), row) && static_cast<size_t>(row) < rowPorts.size())
                targets.push_back({row, rowPorts[static_cast<size_t>(row)]});
        }
        if (!platform::startDetachedThread([run, targets] { startBatchRunners(run, targets); }))
            EnableWindow(runButton, TRUE);
    }

    void onEditScriptClicked() {
        std::string name;
        if (!pickedScript(name)) return;
        platform::shellOpen("notepad.exe", quotedArgument(scriptPath(platform::programFolder(), name)), "");
    }

    void onNewScriptClicked() {
        MessageBoxW(handle(), platform::widen("您可以直接在本程序目录 adbscript 内新建文件即可").c_str(),
                    platform::widen("提示").c_str(), MB_OK | MB_ICONINFORMATION);
        platform::shellOpen("explorer.exe", quotedArgument(scriptFolder(platform::programFolder())), "");
    }

    void onBatchSelectAllClicked() {
        HWND button = control(kBatchSelectAll);
        const bool tick = ui::controlText(button) == kSelectAllCaption;
        ui::setControlText(button, tick ? kClearAllCaption : kSelectAllCaption);
        const int rows = ListView_GetItemCount(list());
        for (int row = 0; row < rows; ++row) ui::setListRowChecked(list(), row, tick);
    }

    void onInstructionHelpClicked() { platform::shellOpen(kInstructionHelpUrl, "", ""); }

    // What the window put into its controls, item by item (the box is not
    // sorted): a control's text would lose a character that 936 lacks.
    std::vector<std::string> scriptNames;
    std::vector<std::string> rowPorts;
};

}  // namespace

// The window object lives on this stack frame. Runners hold copies of BatchRun and never the
// object, so they can go on after this returns.
void onAdbBatchClicked(HWND owner) {
    AdbBatchWindow window;
    window.run(owner, kBatchCaption, kBatchWidth, kBatchHeight);
}
