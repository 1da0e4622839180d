#include "catalogue/emulator_kind.h"

#include "platform/system.h"

namespace {

// The member pointer chooses the column to compare, so one loop serves all three lookups. The
// result points into the constant table and stays valid for the whole run.
const EmulatorKindInfo* findKind(const std::string& text, const char* EmulatorKindInfo::*field) {
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        if (text == info.*field) return &info;
    }
    return nullptr;
}

// Two selections from different threads must not mix their steps.
std::mutex& selectionMutex() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

const EmulatorKindInfo& emulatorKindInfo(EmulatorKind kind) {
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        if (info.kind == kind) return info;
    }
    // A value outside the table falls back to the first entry, so callers always get a usable
    // reference.
    return kEmulatorKinds[0];
}

size_t emulatorKindRow(EmulatorKind kind) {
    return static_cast<size_t>(&emulatorKindInfo(kind) - kEmulatorKinds.data());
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

// Returns a copy made under the lock. Two calls in a row may straddle a selection; code that needs
// matching values takes a snapshot instead.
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
    const EmulatorKindInfo* info = findKindByDisplayName(name);
    // Kind, name and key change under one lock, so no snapshot pairs a new name with an old kind.
    // An unknown name clears the kind, while the key is stored as given.
    std::lock_guard<std::mutex> lock(mutex);
    state.selectedKind = info ? std::optional<EmulatorKind>(info->kind) : std::nullopt;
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
    // Never destroyed: the list monitor and HTTP threads still read it while the process exits.
    static ProductState& instance = *new ProductState;
    return instance;
}

// Works on the caller's copy, so the operations match the other values in that snapshot even if
// the selection changes meanwhile.
const ProductOps* selectedProduct(const ProductSnapshot& state) {
    return state.selectedKind ? emulatorKindInfo(*state.selectedKind).product : nullptr;
}

bool selectedProductRefuses(ProductCapability capability) {
    const ProductSnapshot state = productState().snapshot();
    return state.selectedKind && (emulatorKindInfo(*state.selectedKind).capabilities & capability) == 0;
}

std::string consoleToolPath() {
    const ProductSnapshot state = productState().snapshot();
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        if (info.product->consoleTool) return info.product->consoleTool(state);
    }
    return {};
}

void selectEmulatorKind(const std::string& displayName) {
    std::lock_guard<std::mutex> lock(selectionMutex());
    const EmulatorKindInfo* info = findKindByDisplayName(displayName);
    // The name is taken whatever it is; only the three products have a key.
    productState().setSelectedKind(displayName, info ? info->taskFileKey : productState().selectedKindKey());
    if (info) info->product->detect();
}

// Leaves the locking to the overload it calls; taking selectionMutex here too would deadlock.
void selectEmulatorKind(EmulatorKind kind) {
    selectEmulatorKind(emulatorKindInfo(kind).displayName);
}

// Asks the system on each call and does not read the name stored in the product state.
std::string getWindowsUserName() {
    return platform::currentUserName();
}

std::string getSelectedKindName() {
    return productState().selectedKindName();
}

std::string getSelectedKindKey() {
    return productState().selectedKindKey();
}
