#include "shell/main_window_commands.h"

#include "automation/boot_queue.h"
#include "catalogue/launch_close.h"
#include "platform/codepage.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"

namespace {

std::vector<std::string> checkedNames() {
    const std::vector<InstanceRow> rows = instanceList().snapshot();
    std::vector<std::string> names;
    collectCheckedNames(names, &rows);
    return names;
}

}  // namespace

void collectCheckedNames(std::vector<std::string>& names, const std::vector<InstanceRow>* rows) {
    names.clear();
    // Without rows the result is empty, since names was cleared first.
    if (!rows) return;
    for (const InstanceRow& row : *rows) {
        if (row.checked) names.push_back(row.name());
    }
}

void powerOnChecked() {
    // Only queues the names and returns; the boots are not waited for here.
    for (const std::string& name : checkedNames()) bootQueue().append(name);
}

void powerOffChecked() {
    std::vector<std::string> names = checkedNames();
    // Saves starting a thread that would have nothing to close.
    if (names.empty()) return;
    // One thread for all of them keeps the list order; without a thread the
    // closes run here rather than not at all.
    auto closeAll = [names = std::move(names)] {
        // The closure owns the names, because this function can return while the closes still run.
        for (const std::string& name : names) closeInstance(name);
    };
    if (!platform::startDetachedThread(closeAll)) closeAll();
}

void showSuspendedNotice(HWND owner) {
    MessageBoxW(owner, platform::widen("该功能已暂停使用，感谢您的服务，如有特殊需要，请联系客服").c_str(),
                platform::widen("提示").c_str(), MB_ICONINFORMATION | MB_OK);
}

void openApiHelp() {
    platform::shellOpen("http://127.0.0.1:8088/help", "", "");
}
