#include "device/apk_install_window.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "device/adb_device.h"
#include "device/apk_install.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/threads.h"
#include "ui/file_drop_target.h"
#include "ui/modal_window.h"
#include "ui/posted_calls.h"
#include "ui/window_table.h"

namespace {

using ui::ColumnRow;
using ui::ControlKind;
using ui::ControlRow;
using ui::MenuRow;

// "批量安装APK"
enum ApkControl : int {
    kApkLabel1 = 100,  // 标签1
    kApkFileList,      // 超级列表框1
    kApkDropTarget,    // 拖放对象1
    kApkLabel2,        // 标签2
    kApkTargetList,    // 超级列表框_安装模拟器
    kApkSelectAll,     // 按钮_全部勾选
    kApkInstall,       // 按钮_安装APK
    kApkSetAutorun,    // 菜单 > 设置自动运行
    kApkClearAutorun,  // 菜单 > 取消自动运行
};

constexpr const char* kApkCaption = "批量安装APK";
constexpr int kApkWidth = 525;
constexpr int kApkHeight = 411;

constexpr ControlRow kApkControls[] = {
    {kApkLabel1, ControlKind::Label, "请拖入要安装的APK文件（仅支持.apk格式）", 8, 8, 256, 16},
    {kApkFileList, ControlKind::ListView, "", 8, 32, 504, 128},
    {kApkDropTarget, ControlKind::Hidden, "", 224, 112, 26, 26},
    {kApkLabel2, ControlKind::Label, "请勾选需要安装的模拟器", 8, 165, 139, 17},
    {kApkTargetList, ControlKind::CheckListView, "", 8, 184, 504, 152},
    {kApkSelectAll, ControlKind::Button, "全选", 8, 344, 88, 32},
    {kApkInstall, ControlKind::Button, "确定安装", 423, 344, 88, 32},
};

// The values are column indexes into kFileColumns, so the enum and the table must keep the same
// order.
enum FileColumn : int { kFileNumber = 0, kFilePath = 1, kFileAutorun = 2, kFileStatus = 3 };
constexpr ColumnRow kFileColumns[] = {
    {"#", 30, LVCFMT_LEFT},
    {"文件路径", 320, LVCFMT_LEFT},
    {"自动运行", 75, LVCFMT_CENTER},
    {"传送状态", 75, LVCFMT_CENTER},
};

// Same order as kTargetColumns. kTargetPort is more than display: the install thread reads the adb
// port back from that cell.
enum TargetColumn : int { kTargetNumber = 0, kTargetName = 1, kTargetTitle = 2, kTargetPort = 3, kTargetStatus = 4 };
constexpr ColumnRow kTargetColumns[] = {
    {"ID", 30, LVCFMT_LEFT},
    {"设备名", 100, LVCFMT_CENTER},
    {"模拟器备注", 180, LVCFMT_CENTER},
    {"设备端口", 90, LVCFMT_CENTER},
    {"安装状态", 100, LVCFMT_CENTER},
};

// 菜单: only a right click on the file list shows it.
constexpr MenuRow kApkMenu[] = {
    {0, "设置自动运行", kApkSetAutorun},
    {0, "取消自动运行", kApkClearAutorun},
};

// The cell text itself is the row's autorun state; the right click compares the cell with this
// mark to choose the menu item to enable.
constexpr const char* kAutorunMark = "√";
constexpr const char* kSelectAll = "全选";
constexpr const char* kClearAll = "取消全选";

// The two lists as the install thread sees them: the paths and ports as the
// window put them in, never read back from the cells; the ticks asked of the
// UI thread, the statuses posted to it. A window that is gone, or does not
// answer, reads as unticked.
class PostedApkLists : public ApkInstallLists {
public:
    PostedApkLists(std::shared_ptr<ui::PostedCalls> calls, HWND files, HWND targets,
                   std::vector<std::string> paths, std::vector<std::string> ports)
        : calls(std::move(calls)), files(files), targets(targets), paths(std::move(paths)), ports(std::move(ports)) {}

    int fileCount() override { return static_cast<int>(paths.size()); }
    std::string filePath(int row) override { return paths.at(static_cast<size_t>(row)); }
    void setFileStatus(int row, const std::string& text) override { setCell(files, row, kFileStatus, text); }
    int targetCount() override { return static_cast<int>(ports.size()); }
    bool targetTicked(int row) override {
        return calls->ask<bool>([list = targets, row] { return ui::listRowChecked(list, row); })
            .value_or(false);
    }
    std::string targetPort(int row) override { return ports.at(static_cast<size_t>(row)); }
    void setTargetStatus(int row, const std::string& text) override { setCell(targets, row, kTargetStatus, text); }

private:
    void setCell(HWND list, int row, int column, const std::string& text) {
        calls->post([list, row, column, text] { ui::setListCell(list, row, column, text); });
    }

    std::shared_ptr<ui::PostedCalls> calls;
    HWND files;
    HWND targets;
    const std::vector<std::string> paths;  // the file rows of the run
    const std::vector<std::string> ports;  // the target rows
};

// The install thread: one device controller for the whole run.
void runInstallThread(PostedApkLists& lists, const std::shared_ptr<ui::PostedCalls>& calls, HWND button) {
    AdbDevice device;
    installApksOnDevices(lists, [&device](const std::string& port, const std::string& path) {
        device.attach("127.0.0.1", port);
        return apkInstallSucceeded(device.installApk(path));
    });
    calls->post([button] { EnableWindow(button, TRUE); });
}

class ApkInstallWindow : public ui::ModalWindow {
protected:
    void onCreate() override { onApkWindowCreated(); }

    void onCommand(int id, int code) override {
        switch (id) {
            case kApkSelectAll:
                if (code == BN_CLICKED) onApkSelectAllClicked();
                break;
            case kApkInstall:
                if (code == BN_CLICKED) onConfirmInstallClicked();
                break;
            case kApkSetAutorun: onSetAutorunMenu(); break;
            case kApkClearAutorun: onClearAutorunMenu(); break;
            default: break;
        }
    }

    void onNotify(const NMHDR& header) override {
        if (header.idFrom == kApkFileList && header.code == NM_RCLICK) onApkListRightClicked();
    }

    bool onCloseQuery() override { return onApkWindowCloseQuery(); }

private:
    HWND fileList() const { return control(kApkFileList); }
    HWND targetList() const { return control(kApkTargetList); }
    // Turns true in onConfirmInstallClicked and false again with the thread's last posted call, or
    // at once when the thread could not start.
    bool installing() const { return !IsWindowEnabled(control(kApkInstall)); }

    void onApkWindowCreated() {
        ui::createControls(handle(), kApkControls, font());
        ui::addListColumns(fileList(), kFileColumns);
        ui::addListColumns(targetList(), kTargetColumns);
        popup.reset(ui::buildMenu(kApkMenu, false));
        dropTarget = std::make_unique<FileDropTarget>(
            fileList(), [this](const std::vector<std::wstring>& paths) { onApkFilesDropped(joinedPaths(paths)); });
        // The registration must end while the list still exists.
        SetWindowSubclass(fileList(), fileListProc, 0, reinterpret_cast<DWORD_PTR>(this));

        for (const InstanceRow& row : instanceList().snapshot()) {
            if (row.cells[kColumnRunState] != "开机中") continue;
            HWND list = targetList();
            const int at = ui::appendListRow(list, std::to_string(ListView_GetItemCount(list) + 1));
            ui::setListCell(list, at, kTargetName, row.cells[kColumnName]);
            ui::setListCell(list, at, kTargetTitle, row.cells[kColumnTitle]);
            ui::setListCell(list, at, kTargetPort, row.cells[kColumnAdbPort]);
            targetPorts.push_back(row.cells[kColumnAdbPort]);
        }
    }

    // droppedPaths: the paths of one drop, joined by CR LF.
    void onApkFilesDropped(const std::string& droppedPaths) {
        HWND list = fileList();
        for (const std::string& path : takenApkPaths(droppedPaths)) {
            const int at = ui::appendListRow(list, std::to_string(ListView_GetItemCount(list) + 1));
            ui::setListCell(list, at, kFilePath, path);
            filePaths.push_back(path);
            autorunMarks.push_back(false);
        }
    }

    void onApkListRightClicked() {
        apkContextRow = ListView_GetNextItem(fileList(), -1, LVNI_SELECTED);
        if (apkContextRow < 0 || static_cast<size_t>(apkContextRow) >= autorunMarks.size()) {
            apkContextRow = -1;
            return;
        }
        const bool marked = autorunMarks[static_cast<size_t>(apkContextRow)];
        EnableMenuItem(popup.get(), kApkSetAutorun, MF_BYCOMMAND | (marked ? MF_GRAYED : MF_ENABLED));
        EnableMenuItem(popup.get(), kApkClearAutorun, MF_BYCOMMAND | (marked ? MF_ENABLED : MF_GRAYED));
        POINT cursor = {};
        GetCursorPos(&cursor);
        // The window must be in front, or the popup stays open after a click elsewhere.
        SetForegroundWindow(handle());
        TrackPopupMenu(popup.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, handle(), nullptr);
    }

    void onSetAutorunMenu() { markAutorun(true); }
    void onClearAutorunMenu() { markAutorun(false); }

    void markAutorun(bool marked) {
        if (apkContextRow < 0) return;
        autorunMarks[static_cast<size_t>(apkContextRow)] = marked;
        ui::setListCell(fileList(), apkContextRow, kFileAutorun, marked ? kAutorunMark : "");
    }

    void onApkSelectAllClicked() {
        HWND button = control(kApkSelectAll);
        HWND list = targetList();
        const int rows = ListView_GetItemCount(list);
        if (ui::controlText(button) == kSelectAll) {
            for (int row = 0; row < rows; ++row) ui::setListRowChecked(list, row, true);
            ui::setControlText(button, kClearAll);
        } else {
            ui::setControlText(button, kSelectAll);
            for (int row = 0; row < rows; ++row) ui::setListRowChecked(list, row, false);
        }
    }

    void onConfirmInstallClicked() {
        if (selectedProductRefuses(kAdbOnPorts)) {
            MessageBoxW(handle(), platform::widen("由于雷电模拟器对adb的支持效果不佳，目前尚未开通！").c_str(),
                        platform::widen("提示").c_str(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        HWND button = control(kApkInstall);
        EnableWindow(button, FALSE);
        auto lists = std::make_shared<PostedApkLists>(postedCalls(), fileList(), targetList(), filePaths, targetPorts);
        const bool started = platform::startDetachedThread(
            [lists, calls = postedCalls(), button] { runInstallThread(*lists, calls, button); });
        if (!started) EnableWindow(button, TRUE);
    }

    bool onApkWindowCloseQuery() {
        if (!installing()) return true;
        MessageBoxW(handle(), platform::widen("安装中，请勿关闭窗口").c_str(), L"", MB_OK | MB_ICONWARNING);
        return false;
    }

    // Here data is the object passed to SetWindowSubclass. Leaving the release to the destructor
    // of dropTarget would be too late, because that runs only after run() has returned and the
    // list is gone.
    static LRESULT CALLBACK fileListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data) {
        if (message == WM_DESTROY) {
            reinterpret_cast<ApkInstallWindow*>(data)->dropTarget.reset();
            // The subclass has done its work once the registration has ended. DefSubclassProc
            // below still passes WM_DESTROY on to the list.
            RemoveWindowSubclass(list, fileListProc, id);
        }
        return DefSubclassProc(list, message, wParam, lParam);
    }

    static std::string joinedPaths(const std::vector<std::wstring>& paths) {
        std::string joined;
        // The separator goes between paths, with none at the end. Windows file names cannot
        // contain CR or LF, so takenApkPaths splits the text back into exactly these paths.
        for (size_t i = 0; i < paths.size(); ++i) joined += (i ? "\r\n" : "") + platform::narrowPath(paths[i]);
        return joined;
    }

    // What the program put into the lists, row by row: a cell's text would
    // lose a character that 936 lacks and cut a long path.
    std::vector<std::string> filePaths;
    std::vector<bool> autorunMarks;
    std::vector<std::string> targetPorts;
    std::unique_ptr<FileDropTarget> dropTarget;  // the file list's, while it exists
    platform::UniqueMenu popup;
    int apkContextRow = -1;  // the file row the popup items act on, -1: none
};

}  // namespace

void onInstallApkClicked(HWND owner) {
    ApkInstallWindow window;
    window.run(owner, kApkCaption, kApkWidth, kApkHeight);
}
