#include "catalogue/product_nox.h"

#include <cstring>

#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "core/text_replace.h"
#include "core/text_utils.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/tool_runs.h"

namespace {

std::string noxPort(const ProductSnapshot& state, const std::string& name) {
    return noxPortFromMachine(readInstanceFile(noxVmFolder(state, name) + name + ".vbox"));
}

int detectNoxInstall() {
    const std::string user = getWindowsUserName();
    return applyNoxDetection(user, platform::readRegistryString(platform::RegistryRoot::LocalMachine,
                                                                "SOFTWARE\\Classes\\Nox\\shell\\open\\command", ""));
}

void listNoxInstances(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    for (NoxListEntry& entry : noxEntriesFromList(readInstanceFile(noxListPathFor(state.windowsUserName)))) {
        // The name becomes part of a file path, so an entry that fails the check is left out of
        // the list.
        if (!isSafeInstanceName(entry.name)) continue;
        // The port has to be read before the next line moves the name out of the entry.
        std::string port = noxPort(state, entry.name);
        rows.push_back({std::move(entry.name), std::move(entry.title), std::move(port)});
    }
}

// Nox holds no lock on its disk image, so every listed instance counts as running.
bool isNoxInstanceRunning(const ProductSnapshot&, const std::string&, DiskLockWatch*) {
    return true;
}

platform::LocalDateTime getNoxDiskTime(const ProductSnapshot& state, const std::string& name) {
    return diskImageTime(noxVmFolder(state, name));
}

void launchNoxInstance(const ProductSnapshot& state, const std::string& name, const std::string& package) {
    platform::shellOpen(state.noxInstallDir + "bin\\Nox.exe", noxLaunchParameters(name, package), state.noxInstallDir);
}

bool closeNoxInstance(const ProductSnapshot& state, const std::string& name) {
    return platform::shellOpen(state.noxInstallDir + "bin\\Nox.exe", noxQuitParameters(name), {});
}

DeviceAddress noxProbeAddress(const std::string& name) {
    std::string id = name;
    return {readNoxAdbPort(id), false, ""};
}

}  // namespace

const ProductOps kNoxProduct = {detectNoxInstall,  listNoxInstances, isNoxInstanceRunning, getNoxDiskTime,
                                launchNoxInstance, closeNoxInstance, noxProbeAddress,      nullptr,
                                nullptr};

std::string noxFolderFromCommandValue(const std::string& value) {
    // Cutting the tail leaves the folder with its closing backslash, which the other paths rely
    // on: D:\Nox\bin\Nox.exe %1 %2 %3 becomes D:\Nox\.
    return replaceAll(value, "bin\\Nox.exe %1 %2 %3", "");
}

int applyNoxDetection(const std::string& userName, const std::string& commandValue) {
    // The user is stored even when the folder test below fails and 0 is returned.
    productState().setWindowsUserName(userName);
    const std::string folder = noxFolderFromCommandValue(commandValue);
    if (!platform::fileExists(folder + "bin\\Nox.exe")) return 0;
    productState().setNoxInstallDir(folder);
    return 1;
}

std::string readNoxAdbPort(std::string& name) {
    name = stripNoxSuffix(name);
    if (!isSafeInstanceName(name)) return {};
    return noxPort(productState().snapshot(), name);
}

std::string noxPortFromMachine(const std::string& text) {
    const size_t p = text.find("5555");
    // At position 0 nothing can precede the match, and p - 1 would wrap round and make the
    // backward search cover the whole text.
    if (p == std::string::npos || p == 0) return {};
    // Searching backwards from 5555 picks the nearest hostport before it, not that of an earlier
    // forwarding rule.
    const size_t q = text.rfind("hostport", p - 1);
    if (q == std::string::npos) return {};
    const size_t start = q + std::strlen(kHostPortMarker);
    if (start >= text.size()) return {};
    // Five bytes, but only their leading digits: a four-digit port would carry its
    // closing quote along, and the port goes into adb command lines.
    const std::string five = text.substr(start, 5);
    size_t digits = 0;
    while (digits < five.size() && five[digits] >= '0' && five[digits] <= '9') ++digits;
    // 62001 keeps all five digits, 6200 and a quote keep four, and a text that starts with no
    // digit gives "".
    return five.substr(0, digits);
}

std::vector<NoxListEntry> noxEntriesFromList(const std::string& listFileUtf8) {
    std::vector<std::string> heads;
    // The conversion comes before the cutting, so names and titles leave here in GBK.
    allTextsBetween(utf8ToGbk(listFileUtf8), heads, "<Instance ", ">");
    std::vector<NoxListEntry> entries;
    entries.reserve(heads.size());
    for (const std::string& head : heads) {
        entries.push_back(
            {stripNoxSuffix(textBetween(head, "id=#引号", "#引号")), textBetween(head, "name=#引号", "#引号")});
    }
    return entries;
}

std::string stripNoxSuffix(const std::string& id) {
    return replaceAll(id, "_0", "");
}

std::string noxListPathFor(const std::string& userName) {
    return replaceAll("C:\\Users\\Administrator\\AppData\\Local\\MultiPlayerManager\\multiplayer.xml", "Administrator",
                      userName);
}

std::string noxVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.noxInstallDir + "bin\\BignoxVMS\\" + name + "\\";
}

std::string noxLaunchParameters(const std::string& name, const std::string& package) {
    return "-clone:" + name + " -package:" + package;
}

std::string noxQuitParameters(const std::string& name) {
    return "-clone:" + name + " -quit";
}
