#include "catalogue/product_memu.h"

#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "core/text_replace.h"
#include "core/text_utils.h"
#include "catalogue/window_search.h"
#include "catalogue/window_tiling.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/tool_runs.h"

namespace {

std::string memuPort(const ProductSnapshot& state, const std::string& name) {
    return firstHostPort(readInstanceFile(memuVmFolder(state, name) + name + ".memu"));
}

std::string memuTitle(const std::string& folder, const std::string& name) {
    return memuTitleFromOutput(untilZero(platform::runCommandCapture(memuTitleCommand(name), folder)));
}

// "" for a name that must not reach the command line.
std::string safeMemuTitle(const ProductSnapshot& state, const std::string& name) {
    if (!isSafeInstanceName(name)) return {};
    return memuTitle(memuManageFolder(state.memuInstallDir), name);
}

int detectMemuInstall() {
    return applyMemuDetection(platform::readRegistryString(platform::RegistryRoot::LocalMachine,
                                                           "SOFTWARE\\Classes\\apkfile\\DefaultIcon", ""));
}

void listMemuInstances(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    const std::string folder = memuManageFolder(state.memuInstallDir);
    const std::string list = untilZero(platform::runCommandCapture(memuListCommand(), folder));
    for (const std::string& name : memuMachineNames(list)) {
        // Has to come before memuTitle and memuPort, which put the name into a command line and a
        // path.
        if (!isSafeInstanceName(name)) continue;
        std::string title = memuTitle(folder, name);
        // An instance without a title still gets a row, under this general name; one without a
        // port is dropped below.
        if (title.empty()) title = "逍遥模拟器";
        std::string port = memuPort(state, name);
        if (port.empty()) continue;
        rows.push_back({name, std::move(title), std::move(port)});
    }
}

bool isMemuInstanceRunning(const ProductSnapshot& state, const std::string& name, DiskLockWatch* watch) {
    return diskImageLocked(memuVmFolder(state, name), watch);
}

platform::LocalDateTime getMemuDiskTime(const ProductSnapshot& state, const std::string& name) {
    return diskImageTime(memuVmFolder(state, name));
}

// The unnamed last parameter is the package, which this product does not use; it is there to fit
// ProductOps.
void launchMemuInstance(const ProductSnapshot& state, const std::string& name, const std::string&) {
    platform::shellOpen(state.memuInstallDir + "MEmuConsole.exe", name, state.memuInstallDir);
}

bool closeMemuInstance(const ProductSnapshot& state, const std::string& name) {
    // An empty title (a query that timed out, a machine without one) is part
    // of every MEmu window's title: the search would find any instance's.
    const std::string title = safeMemuTitle(state, name);
    if (title.empty()) return false;
    return platform::terminateProcessById(getWindowProcessId(findTopWindow("MEmu.exe", "Qt5QWindowIcon", title)));
}

DeviceAddress memuProbeAddress(const std::string& name) {
    return {readMemuAdbPort(name), false, ""};
}

}  // namespace

const ProductOps kMemuProduct = {detectMemuInstall,  listMemuInstances, isMemuInstanceRunning, getMemuDiskTime,
                                 launchMemuInstance, closeMemuInstance, memuProbeAddress,      nullptr,
                                 tileMemuWindows};

std::string memuFolderFromIconValue(const std::string& value) {
    // "D:\MEmu\apk.ico" leaves "D:\MEmu\", with the trailing backslash that the paths built from
    // it rely on.
    return replaceAll(value, "apk.ico", "");
}

int applyMemuDetection(const std::string& iconValue) {
    const std::string folder = memuFolderFromIconValue(iconValue);
    // Checked before storing, so a stale or missing registry value does not replace a folder found
    // earlier.
    if (!platform::fileExists(folder + "MEmu.exe")) return 0;
    productState().setMemuInstallDir(folder);
    return 1;
}

std::string queryMemuInstanceTitle(const std::string& name) {
    return safeMemuTitle(productState().snapshot(), name);
}

std::string readMemuAdbPort(const std::string& name) {
    if (!isSafeInstanceName(name)) return {};
    return memuPort(productState().snapshot(), name);
}

std::vector<std::string> memuMachineNames(const std::string& listOutput) {
    std::vector<std::string> names;
    // Takes the quoted texts from the tool's output; the caller checks the names.
    allTextsBetween(listOutput, names, "\"", "\"");
    return names;
}

std::string memuTitleFromOutput(const std::string& titleOutput) {
    // A line "x: Farm" gives "Farm".
    return textBetween(titleOutput, ": ", "\r\n");
}

std::string memuManageFolder(const std::string& memuInstallDir) {
    // Without this an empty folder would give the relative path "Hyperv\".
    if (memuInstallDir.empty()) return {};
    // Cuts the trailing backslash to reach the neighbouring folder: "D:\MEmu\" becomes
    // "D:\MEmuHyperv\".
    return memuInstallDir.substr(0, memuInstallDir.size() - 1) + "Hyperv\\";
}

std::string memuListCommand() {
    return "MEmuManage.exe list vms>";
}

std::string memuTitleCommand(const std::string& name) {
    return "MEmuManage.exe guestproperty get \"" + name + "\" name_tag >";
}

std::string memuVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.memuInstallDir + "MemuHyperv VMs\\" + name + "\\";
}
