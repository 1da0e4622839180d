// The three emulator products, the selected product and where each is installed.
// The product state is process-wide: selectEmulatorKind writes it (UI thread or
// an HTTP connection thread); every other thread reads copies of it.
#pragma once

#include <array>
#include <mutex>
#include <string>

enum class EmulatorKind { LdPlayer, Nox, Memu };

struct EmulatorKindInfo {
    EmulatorKind kind;
    const char* settingCode;    // value of "mnqDefault"
    const char* displayName;    // value of selectedKindName
    const char* taskFileKey;    // value of selectedKindKey
    const char* apiTypeNumber;  // "type" of the API method "setType"
    const char* menuItem;       // item under "默认模拟器"
};

inline constexpr const char* kLdPlayerName = "雷电";
inline constexpr const char* kNoxName = "夜神";
inline constexpr const char* kMemuName = "逍遥";

inline constexpr std::array<EmulatorKindInfo, 3> kEmulatorKinds = {{
    {EmulatorKind::LdPlayer, "ld", kLdPlayerName, "leidian", "1", "雷电模拟器"},
    {EmulatorKind::Nox, "ys", kNoxName, "yeshen", "2", "夜神模拟器"},
    {EmulatorKind::Memu, "xy", kMemuName, "xiaoyao", "3", "逍遥模拟器"},
}};

const EmulatorKindInfo& emulatorKindInfo(EmulatorKind kind);
// nullptr when the text names no product (exact comparison).
const EmulatorKindInfo* findKindBySettingCode(const std::string& code);
const EmulatorKindInfo* findKindByDisplayName(const std::string& displayName);
const EmulatorKindInfo* findKindByApiTypeNumber(const std::string& number);

// One consistent copy of the whole product state.
struct ProductSnapshot {
    std::string selectedKindName;
    std::string selectedKindKey;
    std::string windowsUserName;
    std::string ldConfigDir;
    std::string ldInstallDir;
    std::string memuInstallDir;
    std::string noxInstallDir;
};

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

// Selections run one at a time; the detection of the new product runs at once.
void selectEmulatorKind(const std::string& displayName);
int detectLdInstall();
int detectMemuInstall();
int detectNoxInstall();
std::string getWindowsUserName();
std::string getSelectedKindName();
std::string getSelectedKindKey();

// The detections' text rules, apart from the registry and the user.
std::string ldConfigDirFor(const std::string& userName);
std::string memuFolderFromIconValue(const std::string& value);
std::string noxFolderFromCommandValue(const std::string& value);
// Steps after the registry read: store folder when folder + the product's
// program exists. 1 when stored.
int applyLdDetection(const std::string& userName, const std::string& folder);
int applyMemuDetection(const std::string& iconValue);
int applyNoxDetection(const std::string& userName, const std::string& commandValue);
