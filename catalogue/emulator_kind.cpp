#include "catalogue/emulator_kind.h"

#include "catalogue/text_replace.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/user.h"

namespace {

const EmulatorKindInfo* findKind(const std::string& text, const char* EmulatorKindInfo::*field) {
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        if (text == info.*field) return &info;
    }
    return nullptr;
}

// Two selections from different threads must not mix their steps.
std::mutex selectionMutex;

}  // namespace

const EmulatorKindInfo& emulatorKindInfo(EmulatorKind kind) {
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        if (info.kind == kind) return info;
    }
    return kEmulatorKinds[0];
}

const EmulatorKindInfo* findKindBySettingCode(const std::string& code) {
    return findKind(code, &EmulatorKindInfo::settingCode);
}

const EmulatorKindInfo* findKindByDisplayName(const std::string& displayName) {
    return findKind(displayName, &EmulatorKindInfo::displayName);
}

const EmulatorKindInfo* findKindByApiTypeNumber(const std::string& number) {
    return findKind(number, &EmulatorKindInfo::apiTypeNumber);
}

ProductSnapshot ProductState::snapshot() const {
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}

std::string ProductState::get(const std::string ProductSnapshot::*field) const {
    std::lock_guard<std::mutex> lock(mutex);
    return state.*field;
}

void ProductState::set(std::string ProductSnapshot::*field, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex);
    state.*field = value;
}

std::string ProductState::selectedKindName() const { return get(&ProductSnapshot::selectedKindName); }
std::string ProductState::selectedKindKey() const { return get(&ProductSnapshot::selectedKindKey); }
std::string ProductState::windowsUserName() const { return get(&ProductSnapshot::windowsUserName); }
std::string ProductState::ldConfigDir() const { return get(&ProductSnapshot::ldConfigDir); }
std::string ProductState::ldInstallDir() const { return get(&ProductSnapshot::ldInstallDir); }
std::string ProductState::memuInstallDir() const { return get(&ProductSnapshot::memuInstallDir); }
std::string ProductState::noxInstallDir() const { return get(&ProductSnapshot::noxInstallDir); }

void ProductState::setSelectedKind(const std::string& name, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    state.selectedKindName = name;
    state.selectedKindKey = key;
}

void ProductState::setWindowsUserName(const std::string& name) { set(&ProductSnapshot::windowsUserName, name); }
void ProductState::setLdConfigDir(const std::string& folder) { set(&ProductSnapshot::ldConfigDir, folder); }
void ProductState::setLdInstallDir(const std::string& folder) { set(&ProductSnapshot::ldInstallDir, folder); }
void ProductState::setMemuInstallDir(const std::string& folder) { set(&ProductSnapshot::memuInstallDir, folder); }
void ProductState::setNoxInstallDir(const std::string& folder) { set(&ProductSnapshot::noxInstallDir, folder); }

void ProductState::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    state = {};
}

ProductState& productState() {
    static ProductState instance;
    return instance;
}

void selectEmulatorKind(const std::string& displayName) {
    std::lock_guard<std::mutex> lock(selectionMutex);
    const EmulatorKindInfo* info = findKindByDisplayName(displayName);
    // The name is taken whatever it is; only the three products have a key.
    productState().setSelectedKind(displayName, info ? info->taskFileKey : productState().selectedKindKey());
    if (!info) return;
    switch (info->kind) {
        case EmulatorKind::LdPlayer: detectLdInstall(); break;
        case EmulatorKind::Memu: detectMemuInstall(); break;
        case EmulatorKind::Nox: detectNoxInstall(); break;
    }
}

std::string ldConfigDirFor(const std::string& userName) {
    return "C:\\Users\\" + userName + "\\AppData\\Roaming\\ChangZhi2\\config\\";
}

std::string memuFolderFromIconValue(const std::string& value) {
    return replaceAll(value, "apk.ico", "");
}

std::string noxFolderFromCommandValue(const std::string& value) {
    return replaceAll(value, "bin\\Nox.exe %1 %2 %3", "");
}

int applyLdDetection(const std::string& userName, const std::string& folder) {
    productState().setWindowsUserName(userName);
    productState().setLdConfigDir(ldConfigDirFor(userName));
    if (!platform::fileExists(folder + "dnmultiplayer.exe")) return 0;
    productState().setLdInstallDir(folder);
    return 1;
}

int applyMemuDetection(const std::string& iconValue) {
    const std::string folder = memuFolderFromIconValue(iconValue);
    if (!platform::fileExists(folder + "MEmu.exe")) return 0;
    productState().setMemuInstallDir(folder);
    return 1;
}

int applyNoxDetection(const std::string& userName, const std::string& commandValue) {
    productState().setWindowsUserName(userName);
    const std::string folder = noxFolderFromCommandValue(commandValue);
    if (!platform::fileExists(folder + "bin\\Nox.exe")) return 0;
    productState().setNoxInstallDir(folder);
    return 1;
}

int detectLdInstall() {
    const std::string user = getWindowsUserName();
    return applyLdDetection(user, platform::readRegistryString(platform::RegistryRoot::CurrentUser,
                                                               "Software\\ChangZhi2\\dnplayer", "InstallDir"));
}

int detectMemuInstall() {
    return applyMemuDetection(platform::readRegistryString(platform::RegistryRoot::LocalMachine,
                                                           "SOFTWARE\\Classes\\apkfile\\DefaultIcon", ""));
}

int detectNoxInstall() {
    const std::string user = getWindowsUserName();
    return applyNoxDetection(user, platform::readRegistryString(platform::RegistryRoot::LocalMachine,
                                                                "SOFTWARE\\Classes\\Nox\\shell\\open\\command", ""));
}

std::string getWindowsUserName() {
    return platform::currentUserName();
}

std::string getSelectedKindName() {
    return productState().selectedKindName();
}

std::string getSelectedKindKey() {
    return productState().selectedKindKey();
}
