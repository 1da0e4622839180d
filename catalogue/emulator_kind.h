// The product table: the three emulator products, what the catalogue does with
// each, the selected product and where each is installed. The product state is
// process-wide: selectEmulatorKind writes it (UI thread or an HTTP connection
// thread); every other thread reads copies of it.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

enum class EmulatorKind { LdPlayer, Nox, Memu };

struct ListedInstance {
    std::string name;
    std::string title;
    std::string adbPort;
};

// One consistent copy of the whole product state.
struct ProductSnapshot {
    std::optional<EmulatorKind> selectedKind;  // none when the name is no product's
    std::string selectedKindName;
    std::string selectedKindKey;
    std::string windowsUserName;
    std::string ldConfigDir;
    std::string ldInstallDir;
    std::string memuInstallDir;
    std::string noxInstallDir;
};

// How a device controller reaches one instance: adb on the instance's port,
// or the product's console tool with the instance's index.
struct DeviceAddress {
    std::string adbPort;
    bool byConsoleIndex = false;
    std::string consoleIndex;
};

// What the catalogue does with one product. Each product's file defines one
// (product_ldplayer.cpp, ...); the steps work on the snapshot they are given.
class DiskLockWatch;

struct ProductOps {
    // Reads the product's registry value and stores its install folder; 1 when found.
    int (*detect)();
    // Appends the product's instances in listing order.
    void (*list)(const ProductSnapshot& state, std::vector<ListedInstance>& rows);
    // With a watch, a lock test whose result cannot have changed is skipped.
    bool (*isRunning)(const ProductSnapshot& state, const std::string& name, DiskLockWatch* watch);
    // The instance's disk time: when it started, if it runs.
    platform::LocalDateTime (*diskTime)(const ProductSnapshot& state, const std::string& name);
    void (*launch)(const ProductSnapshot& state, const std::string& name, const std::string& package);
    // False when it ended nothing (no window found, say) or could not start its quit command.
    bool (*close)(const ProductSnapshot& state, const std::string& name);
    // Where the boot probe asks whether Android has started; a port that
    // cannot be read is left empty.
    DeviceAddress (*probeAddress)(const std::string& name);
    // The console tool that reaches a device by index; nullptr when the
    // product has none.
    std::string (*consoleTool)(const ProductSnapshot& state);
    // "排版"; nullptr when the product's windows stay where they are.
    void (*arrangeWindows)();
};

extern const ProductOps kLdPlayerProduct;
extern const ProductOps kNoxProduct;
extern const ProductOps kMemuProduct;

// What the program offers for a product's instances beyond listing, booting and closing.
enum ProductCapability : unsigned {
    // Boot scripts, APK installs and captures through adb on the instances'
    // ports; a product whose adb answers too poorly is refused them.
    kAdbOnPorts = 1u << 0,
};

struct EmulatorKindInfo {
    EmulatorKind kind;
    const char* settingCode;    // value of "mnqDefault"
    const char* displayName;    // value of selectedKindName
    const char* taskFileKey;    // value of selectedKindKey
    const char* apiTypeNumber;  // "type" of the API method "setType"
    const char* menuItem;       // item under "默认模拟器", in the table's order
    unsigned capabilities;      // ProductCapability bits
    const ProductOps* product;
};

inline constexpr const char* kLdPlayerName = "雷电";
inline constexpr const char* kNoxName = "夜神";
inline constexpr const char* kMemuName = "逍遥";

inline constexpr std::array<EmulatorKindInfo, 3> kEmulatorKinds = {{
    {EmulatorKind::LdPlayer, "ld", kLdPlayerName, "leidian", "1", "雷电模拟器", 0, &kLdPlayerProduct},
    {EmulatorKind::Nox, "ys", kNoxName, "yeshen", "2", "夜神模拟器", kAdbOnPorts, &kNoxProduct},
    {EmulatorKind::Memu, "xy", kMemuName, "xiaoyao", "3", "逍遥模拟器", kAdbOnPorts, &kMemuProduct},
}};

const EmulatorKindInfo& emulatorKindInfo(EmulatorKind kind);
// The row's place in kEmulatorKinds.
size_t emulatorKindRow(EmulatorKind kind);
// nullptr when the text names no product (exact comparison).
const EmulatorKindInfo* findKindBySettingCode(const std::string& code);
const EmulatorKindInfo* findKindByDisplayName(const std::string& displayName);
const EmulatorKindInfo* findKindByApiTypeNumber(const std::string& number);

// Readers always get a whole old or a whole new text of every value.
class ProductState {
public:
    ProductSnapshot snapshot() const;
    std::string selectedKindName() const;
    std::string selectedKindKey() const;
    std::string windowsUserName() const;
    std::string ldConfigDir() const;
    std::string ldInstallDir() const;
    std::string memuInstallDir() const;
    std::string noxInstallDir() const;

    // The kind is the product of that display name, if any.
    void setSelectedKind(const std::string& name, const std::string& key);
    void setWindowsUserName(const std::string& name);
    void setLdConfigDir(const std::string& folder);
    void setLdInstallDir(const std::string& folder);
    void setMemuInstallDir(const std::string& folder);
    void setNoxInstallDir(const std::string& folder);
    // Back to the state at start-up; for tests.
    void reset();

private:
    std::string get(const std::string ProductSnapshot::*field) const;
    void set(std::string ProductSnapshot::*field, const std::string& value);

    mutable std::mutex mutex;
    ProductSnapshot state;
};

ProductState& productState();
// The operations of the product selected in state; nullptr with none.
const ProductOps* selectedProduct(const ProductSnapshot& state);
// True when a product is selected and lacks that capability; with none
// selected nothing is refused.
bool selectedProductRefuses(ProductCapability capability);
// The console tool of the product that has one ("" with none).
std::string consoleToolPath();

// Selections run one at a time; the detection of the new product runs at once.
void selectEmulatorKind(const std::string& displayName);
void selectEmulatorKind(EmulatorKind kind);
std::string getWindowsUserName();
std::string getSelectedKindName();
std::string getSelectedKindKey();
