#include "catalogue/instance_listing.h"

#include <cstring>

#include "catalogue/text_replace.h"
#include "catalogue/text_utils.h"
#include "platform/command_line.h"
#include "platform/file_probe.h"
#include "platform/files.h"

namespace {

constexpr const char* kHostPortMarker = "hostport=\"";

// Every text the listings read ends at its first zero byte.
std::string untilZero(std::string bytes) {
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string ldTitle(const ProductSnapshot& state, const std::string& name) {
    return ldTitleFromConfig(readInstanceFile(state.ldConfigDir + name + ".config"), name);
}

std::string memuPort(const ProductSnapshot& state, const std::string& name) {
    return firstHostPort(readInstanceFile(memuVmFolder(state, name) + name + ".memu"));
}

std::string noxPort(const ProductSnapshot& state, const std::string& name) {
    return noxPortFromMachine(readInstanceFile(noxVmFolder(state, name) + name + ".vbox"));
}

void appendLd(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    for (const std::string& name : platform::foldersMatching(state.ldInstallDir + "vms\\*")) {
        if (name.find_first_not_of('.') == std::string::npos) continue;
        std::string port = firstHostPort(readInstanceFile(ldVmFolder(state, name) + "leidian.vbox"));
        if (port.empty()) continue;
        rows.push_back({name, ldTitle(state, name), std::move(port)});
    }
}

void appendMemu(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    const std::string folder = memuManageFolder(state.memuInstallDir);
    const std::string list = untilZero(platform::runCommandCapture(memuListCommand(), folder));
    for (const std::string& name : memuMachineNames(list)) {
        if (!isSafeInstanceName(name)) continue;
        std::string title = memuTitleFromOutput(untilZero(platform::runCommandCapture(memuTitleCommand(name), folder)));
        if (title.empty()) title = "逍遥模拟器";
        std::string port = memuPort(state, name);
        if (port.empty()) continue;
        rows.push_back({name, std::move(title), std::move(port)});
    }
}

void appendNox(const ProductSnapshot& state, std::vector<ListedInstance>& rows) {
    for (NoxListEntry& entry : noxEntriesFromList(readInstanceFile(noxListPathFor(state.windowsUserName)))) {
        if (!isSafeInstanceName(entry.name)) continue;
        std::string port = noxPort(state, entry.name);
        rows.push_back({std::move(entry.name), std::move(entry.title), std::move(port)});
    }
}

void split(const std::vector<ListedInstance>& rows, std::vector<std::string>& names, std::vector<std::string>& titles,
           std::vector<std::string>& ports) {
    for (const ListedInstance& row : rows) {
        names.push_back(row.name);
        titles.push_back(row.title);
        ports.push_back(row.adbPort);
    }
}

}  // namespace

std::string readInstanceFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || !platform::readWholeFile(path, bytes)) return {};
    return untilZero(std::move(bytes));
}

std::string ldDefaultTitle(const std::string& name) {
    return replaceAll(name, "leidian", "雷电模拟器-");
}

std::string ldTitleFromConfig(const std::string& configText, const std::string& name) {
    // Blanks go first, so a key written with a blank after its colon is still found.
    const std::string compact = replaceAll(replaceAll(configText, "\r\n", ""), " ", "");
    std::string title = utf8ToGbk(textBetween(compact, "statusSettings.playerName#引号:#引号", "#引号"));
    return title.empty() ? ldDefaultTitle(name) : title;
}

std::string firstHostPort(const std::string& machineText) {
    std::string port = textBetween(machineText, kHostPortMarker, "\"");
    return allDigits(port) ? port : std::string();
}

std::string noxPortFromMachine(const std::string& text) {
    const size_t p = text.find("5555");
    if (p == std::string::npos || p == 0) return {};
    const size_t q = text.rfind("hostport", p - 1);
    if (q == std::string::npos) return {};
    const size_t start = q + std::strlen(kHostPortMarker);
    if (start >= text.size()) return {};
    // Five bytes, but only their leading digits: a four-digit port would carry its
    // closing quote along, and the port goes into adb command lines.
    const std::string five = text.substr(start, 5);
    size_t digits = 0;
    while (digits < five.size() && five[digits] >= '0' && five[digits] <= '9') ++digits;
    return five.substr(0, digits);
}

std::vector<std::string> memuMachineNames(const std::string& listOutput) {
    std::vector<std::string> names;
    allTextsBetween(listOutput, names, "\"", "\"");
    return names;
}

std::string memuTitleFromOutput(const std::string& titleOutput) {
    return textBetween(titleOutput, ": ", "\r\n");
}

std::string stripNoxSuffix(const std::string& id) {
    return replaceAll(id, "_0", "");
}

std::vector<NoxListEntry> noxEntriesFromList(const std::string& listFileUtf8) {
    std::vector<std::string> heads;
    allTextsBetween(utf8ToGbk(listFileUtf8), heads, "<Instance ", ">");
    std::vector<NoxListEntry> entries;
    entries.reserve(heads.size());
    for (const std::string& head : heads) {
        entries.push_back(
            {stripNoxSuffix(textBetween(head, "id=#引号", "#引号")), textBetween(head, "name=#引号", "#引号")});
    }
    return entries;
}

bool isSafeInstanceName(const std::string& name) {
    if (!name.empty() && name.find_first_not_of('.') == std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < name.size()) {
            ++i;  // a GBK trail byte may look like "\" or "|"
            continue;
        }
        if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|%", c)) return false;
    }
    return true;
}

std::string noxListPathFor(const std::string& userName) {
    return replaceAll("C:\\Users\\Administrator\\AppData\\Local\\MultiPlayerManager\\multiplayer.xml", "Administrator",
                      userName);
}

std::string memuManageFolder(const std::string& memuInstallDir) {
    if (memuInstallDir.empty()) return {};
    return memuInstallDir.substr(0, memuInstallDir.size() - 1) + "Hyperv\\";
}

std::string memuListCommand() {
    return "MEmuManage.exe list vms>";
}

std::string memuTitleCommand(const std::string& name) {
    return "MEmuManage.exe guestproperty get \"" + name + "\" name_tag >";
}

std::string ldVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.ldInstallDir + "vms\\" + name + "\\";
}

std::string memuVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.memuInstallDir + "MemuHyperv VMs\\" + name + "\\";
}

std::string noxVmFolder(const ProductSnapshot& state, const std::string& name) {
    return state.noxInstallDir + "bin\\BignoxVMS\\" + name + "\\";
}

std::vector<ListedInstance> listInstanceRows() {
    const ProductSnapshot state = productState().snapshot();
    std::vector<ListedInstance> rows;
    if (state.selectedKindName == kLdPlayerName) {
        appendLd(state, rows);
    } else if (state.selectedKindName == kMemuName) {
        appendMemu(state, rows);
    } else if (state.selectedKindName == kNoxName) {
        appendNox(state, rows);
    }
    return rows;
}

void listInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                   std::vector<std::string>& ports) {
    names.clear();
    titles.clear();
    ports.clear();
    split(listInstanceRows(), names, titles, ports);
}

void listLdInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                     std::vector<std::string>& ports) {
    std::vector<ListedInstance> rows;
    appendLd(productState().snapshot(), rows);
    split(rows, names, titles, ports);
}

void listMemuInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                       std::vector<std::string>& ports) {
    std::vector<ListedInstance> rows;
    appendMemu(productState().snapshot(), rows);
    split(rows, names, titles, ports);
}

void listNoxInstances(std::vector<std::string>& names, std::vector<std::string>& titles,
                      std::vector<std::string>& ports) {
    std::vector<ListedInstance> rows;
    appendNox(productState().snapshot(), rows);
    split(rows, names, titles, ports);
}

std::string readLdInstanceTitle(const std::string& name) {
    return replaceAll(ldTitle(productState().snapshot(), name), "leidian", "雷电模拟器-");
}

std::string queryMemuInstanceTitle(const std::string& name) {
    if (!isSafeInstanceName(name)) return {};
    const std::string folder = memuManageFolder(productState().memuInstallDir());
    return memuTitleFromOutput(untilZero(platform::runCommandCapture(memuTitleCommand(name), folder)));
}

std::string readMemuAdbPort(const std::string& name) {
    if (!isSafeInstanceName(name)) return {};
    return memuPort(productState().snapshot(), name);
}

std::string readNoxAdbPort(std::string& name) {
    name = stripNoxSuffix(name);
    if (!isSafeInstanceName(name)) return {};
    return noxPort(productState().snapshot(), name);
}
