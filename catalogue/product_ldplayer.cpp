#include "catalogue/product_ldplayer.h"

#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "core/text_replace.h"
#include "core/text_utils.h"
#include "catalogue/window_search.h"
#include "platform/files.h"
#include "platform/stamped_memo.h"
#include "platform/system.h"
#include "platform/tool_runs.h"

namespace {

std::string ldTitle(const ProductSnapshot& state, const std::string& name) {
    return ldTitleFromConfig(readInstanceFile(state.ldConfigDir + name + ".config"), name);
}

std::string ldListedTitle(const ProductSnapshot& state, const std::string& name) {
    return replaceAll(ldTitle(state, name), "leidian", "雷电模拟器-");
}

int detectLdInstall() {
    const std::string user = getWindowsUserName();
    return applyLdDetection(user, platform::readRegistryString(platform::RegistryRoot::CurrentUser,
                                                               "Software\\ChangZhi2\\dnplayer", "InstallDir"));
}

// The instance folders, searched again only when the folder that holds them changed.
std::vector<std::string> ldInstanceFolders(const std::string& vmsFolder) {
    using Names = std::vector<std::string>;
    static platform::StampedMemo<Names>& memo = *new platform::StampedMemo<Names>;
    // Taken before the search, so a folder added meanwhile leaves a stamp that no longer matches
    // and the next call searches again.
    const platform::FileStamp stamp = platform::fileStamp(vmsFolder);
    if (std::optional<Names> known = memo.find(vmsFolder, stamp)) return *known;
    Names names = platform::foldersMatching(vmsFolder + "*");
    // An existing folder always lists "." at least: none means the search failed.
    if (!names.empty() || !stamp.exists) memo.store(vmsFolder, stamp, names);
    return names;
}

void listLdInstances(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    for (const std::string& name : ldInstanceFolders(state.ldInstallDir + "vms\\")) {
        // Skips the "." and ".." entries of the folder search.
        if (name.find_first_not_of('.') == std::string::npos) continue;
        std::string port = firstHostPort(readInstanceFile(ldVmFolder(state, name) + "leidian.vbox"));
        // Without a numeric port in its machine file, a folder is not listed as an instance.
        if (port.empty()) continue;
        rows.push_back({name, ldTitle(state, name), std::move(port)});
    }
}

bool isLdInstanceRunning(const ProductSnapshot& state, const std::string& name, DiskLockWatch* watch) {
    return diskImageLocked(ldVmFolder(state, name), watch);
}

platform::LocalDateTime getLdDiskTime(const ProductSnapshot& state, const std::string& name) {
    return diskImageTime(ldVmFolder(state, name));
}

void launchLdInstance(const ProductSnapshot& state, const std::string& name, const std::string&) {
    platform::shellOpen(state.ldInstallDir + "dnplayer.exe", ldLaunchParameters(name), state.ldInstallDir);
}

bool closeLdInstance(const ProductSnapshot& state, const std::string& name) {
    const std::string title = ldWindowTitlePart(ldListedTitle(state, name));
    const unsigned pid = getWindowProcessId(findTopWindow("dnplayer.exe", "LDPlayerMainFrame", title));
    const bool ran =
        platform::runHidden("cmd /c taskkill /F /PID " + std::to_string(pid), {}, true, platform::commandLimitMs(), true);
    return ran && pid != 0;
}

// Its own tool answers for the instance by index, not adb on the port.
DeviceAddress ldProbeAddress(const std::string& name) {
    return {"", true, replaceAll(name, "leidian", "")};
}

std::string ldConsoleTool(const ProductSnapshot& state) {
    return state.ldInstallDir + "ld.exe";
}

}  // namespace

const ProductOps kLdPlayerProduct = {detectLdInstall,  listLdInstances, isLdInstanceRunning, getLdDiskTime,
                                     launchLdInstance, closeLdInstance, ldProbeAddress,      ldConsoleTool,
                                     nullptr};

std::string ldConfigDirFor(const std::string& userName) {
    return "C:\\Users\\" + userName + "\\AppData\\Roaming\\ChangZhi2\\config\\";
}

int applyLdDetection(const std::string& userName, const std::string& folder) {
    productState().setWindowsUserName(userName);
    // User and config folder are stored even when the program is not found; the install folder
    // then keeps its earlier value.
    productState().setLdConfigDir(ldConfigDirFor(userName));
    if (!platform::fileExists(folder + "dnmultiplayer.exe")) return 0;
    productState().setLdInstallDir(folder);
    return 1;
}

std::string readLdInstanceTitle(const std::string& name) {
    return ldListedTitle(productState().snapshot(), name);
}

std::string ldDefaultTitle(const std::string& name) {
    return replaceAll(name, "leidian", "雷电模拟器-");
}

std::string ldTitleFromConfig(const std::string& configText, const std::string& name) {
    // Blanks go first, so a key written with a blank after its colon is still found.
    const std::string compact = replaceAll(replaceAll(configText, "\r\n", ""), " ", "");
    // The config text is UTF-8 and is converted to GBK; an empty result falls back to the title
    // made from the folder name.
    std::string title = utf8ToGbk(textBetween(compact, "statusSettings.playerName#引号:#引号", "#引号"));
    return title.empty() ? ldDefaultTitle(name) : title;
}

std::string ldVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.ldInstallDir + "vms\\" + name + "\\";
}

std::string ldLaunchParameters(const std::string& name) {
    // dnplayer.exe is given the bare number: "leidian3" becomes "index=3".
    return "index=" + replaceAll(name, "leidian", "");
}

std::string ldWindowTitlePart(const std::string& title) {
    return replaceAll(title, "-0", "");
}
