// Paths that the system gives reach it again unchanged when they hold
// characters that code page 936 lacks: the roaming profile, the temporary
// folder, the user name and the program folder of a user named "Jörg" or
// "김민수". Under Wine the profile follows the registry's User Shell Folders
// (not APPDATA or USERPROFILE), the user name WINEUSERNAME, and the temporary
// folder TMP, so each case points those of this process at folders of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/product_ldplayer.h"
#include "core/settings.h"
#include "device/adb_device.h"
#include "lab/device/devsim_protocol.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "platform/tool_runs.h"
#include "tests/support/device_lab_support.h"

namespace {

// The key lies under HKEY_CURRENT_USER; RoamingFolder swaps its AppData value.
constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr int kDevicePort = 26100;
// Carries the device port to the copy of this program; when it is not set, ForeignProgramFolder
// skips itself.
constexpr wchar_t kChildPortVariable[] = L"MNQ_PATHS_DEVICE_PORT";

struct UserCase {
    const char* what;
    std::wstring name;
    bool gbk;  // code page 936 has every character of it
};

// The names that code page 936 holds must also keep their plain bytes; the others are the ones the
// lab tests use. The blank in one of them tests the quoting of paths as well. Escapes keep the
// names independent of the encoding of this source.
const UserCase kUsers[] = {
    {"ASCII", L"mnq user", true},
    {"Chinese", L"\u96F7\u7535", true},
    {"latin", L"J\u00F6rg", false},
    {"latin with a blank", L"J\u00F6rg M\u00FCller", false},
    {"hangul", L"\uAE40\uBBFC\uC218", false},
};

// Asks the system in wide characters, so the result can check platform::programFolder() without
// passing through its conversion. "C:\a\b.exe" gives "C:\a", with no backslash at the end.
std::wstring moduleFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L'\\'));
}

// True for folders as well as files.
bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Sets an environment variable of this process, and what it starts, for a scope.
class EnvironmentValue {
public:
    EnvironmentValue(const wchar_t* name, const std::wstring& value) : name(name) {
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(name, old, 32768);
        // The call gives 0 for a missing variable and the needed size, not a length, when the
        // buffer is too small; only a length in between means that old holds the value.
        had = n > 0 && n < 32768;
        if (had) before.assign(old, n);
        SetEnvironmentVariableW(name, value.c_str());
    }
    // A null value removes the variable, which is how one that was not set before is restored.
    ~EnvironmentValue() { SetEnvironmentVariableW(name, had ? before.c_str() : nullptr); }
    // A copy would restore the old value a second time, possibly after a newer one was set.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Not owned: the name must outlive the object, as the literals and constants passed here do.
    const wchar_t* name;
    bool had = false;
    std::wstring before;
};

// The roaming profile folder of the current user in the registry, for a scope.
class RoamingFolder {
public:
    explicit RoamingFolder(const std::wstring& folder) {
        const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, access, &key) != ERROR_SUCCESS) {
            // A null key tells the destructor that nothing was changed.
            key = nullptr;
            return;
        }
        // In bytes, not characters, as the registry counts; the query replaces it with the size of
        // the stored value.
        DWORD size = sizeof(before);
        had = RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(before), &size) ==
              ERROR_SUCCESS;
        beforeSize = size;
        // The size is in bytes and includes the terminator: a folder of 4 characters is written as
        // (4 + 1) * 2 = 10 bytes.
        RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    }
    ~RoamingFolder() {
        if (!key) return;
        if (had) {
            // Written back with its own type and size, so a value that was plain or expandable
            // stays so.
            RegSetValueExW(key, L"AppData", 0, type, reinterpret_cast<const BYTE*>(before), beforeSize);
        } else {
            RegDeleteValueW(key, L"AppData");
        }
        RegCloseKey(key);
    }
    RoamingFolder(const RoamingFolder&) = delete;
    RoamingFolder& operator=(const RoamingFolder&) = delete;

private:
    HKEY key = nullptr;
    bool had = false;
    DWORD type = REG_EXPAND_SZ;
    wchar_t before[1024] = {};
    DWORD beforeSize = 0;
};

// A folder made with its parents, removed with everything in it afterwards.
class OwnFolder {
public:
    explicit OwnFolder(std::wstring path) : folder(std::move(path)) {
        // Errors are not reported here; a folder that is missing shows up in the checks of the
        // test that needs it.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    ~OwnFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    const std::wstring& path() const { return folder; }

private:
    std::wstring folder;
};

// GetTempPathW ends its result with a backslash, so the name is simply appended. The process id
// keeps programs that run side by side apart.
std::wstring scratchBase() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"mnq-paths-" + std::to_wstring(GetCurrentProcessId());
}

// A user of that name: profile, temporary folder and user name of this process.
class ForeignUser {
public:
    // For "Jörg" the folders are base\Jörg, base\Jörg\AppData\Roaming and base\Jörg\Temp. They
    // exist before the registry and the variables point at them, and base is worked out while TMP
    // still names the real temporary folder.
    explicit ForeignUser(const std::wstring& userName)
        : base(scratchBase()),
          home(base.path() + L"\\" + userName),
          roamingFolder(home.path() + L"\\AppData\\Roaming"),
          tempFolder(home.path() + L"\\Temp"),
          profile(roamingFolder.path()),
          tmp(L"TMP", tempFolder.path()),
          temp(L"TEMP", tempFolder.path()),
          user(L"WINEUSERNAME", userName) {}

    const std::wstring& root() const { return home.path(); }
    const std::wstring& roaming() const { return roamingFolder.path(); }
    const std::wstring& tempPath() const { return tempFolder.path(); }
    // The names of the files left in the temporary folder, "" when none.
    std::string leftOverFiles() const {
        std::string names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((tempFolder.path() + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            // Skipping folders also skips the "." and ".." entries that the search returns.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names += platform::narrow(found.cFileName) + " ";
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

private:
    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the variables and the registry value are restored before the folders they named
    // are removed, with base last.
    OwnFolder base;
    OwnFolder home;
    OwnFolder roamingFolder;
    OwnFolder tempFolder;
    RoamingFolder profile;
    EnvironmentValue tmp;
    EnvironmentValue temp;
    EnvironmentValue user;
};

// Each name goes out through the narrow strings and is widened again, so a character lost on the
// way shows as a difference.
TEST(SystemPaths, FoldersAndUserNameReachTheSystemUnchanged) {
    for (const auto& c : kUsers) {
        ForeignUser u(c.name);
        EXPECT_EQ(platform::widen(platform::appDataFolder()), u.roaming() + L"\\") << c.what;
        EXPECT_EQ(platform::widen(platform::currentUserName()), c.name) << c.what;
        const std::string file = platform::newTempFile();
        // A match at position 0 means that the file's path starts with the temporary folder.
        EXPECT_EQ(platform::widen(file).rfind(u.tempPath() + L"\\", 0), 0u) << c.what;
        EXPECT_TRUE(exists(platform::widen(file))) << c.what;
        EXPECT_TRUE(platform::deleteFile(file)) << c.what;
        EXPECT_EQ(u.leftOverFiles(), "") << c.what;
        if (c.gbk) {
            // Byte for byte what the plain conversion has always given.
            EXPECT_EQ(platform::appDataFolder(), platform::narrow(u.roaming()) + "\\") << c.what;
            EXPECT_EQ(platform::currentUserName(), platform::narrow(c.name)) << c.what;
            EXPECT_EQ(file.rfind(platform::narrow(u.tempPath()) + "\\", 0), 0u) << c.what;
        }
    }
    EXPECT_EQ(platform::programFolder(), platform::narrow(moduleFolder()));
}

TEST(SystemPaths, SettingsRoundTripInTheProfile) {
    for (const auto& c : kUsers) {
        ForeignUser u(c.name);
        writeSetting("pathsTest", "值 1");
        EXPECT_EQ(readSetting("pathsTest"), "值 1") << c.what;
        // All users pass through one process, so a settings path kept from the first would leave
        // this file missing for the second.
        EXPECT_TRUE(exists(u.roaming() + L"\\brelon\\config\\mnq.config")) << c.what;
    }
}

TEST(SystemPaths, CapturedCommandsAnswerAndLeaveNoFile) {
    for (const auto& c : kUsers) {
        ForeignUser u(c.name);
        // The command ends in a bare >, and the capture supplies the file that follows it. A blank
        // before the > would become part of the echoed text.
        EXPECT_EQ(platform::runCommandCapture("echo hello>"), "hello\r\n") << c.what;
        // A working folder that did not reach the system would start nothing.
        EXPECT_EQ(platform::runCommandCapture("echo here>", platform::narrowPath(u.root())), "here\r\n") << c.what;
        EXPECT_EQ(u.leftOverFiles(), "") << c.what;
    }
}

struct Row {
    const char* name;
    const char* title;
    const char* port;
};

// Rows are taken by value so they can be sorted by name; the order of the listing is not under
// test.
void expectRows(std::vector<ListedInstance> rows, const std::vector<Row>& expected, const char* what) {
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // Ends the function on a difference in size, as the loop indexes both lists.
    ASSERT_EQ(rows.size(), expected.size()) << what;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << what;
        EXPECT_EQ(rows[i].title, expected[i].title) << what;
        EXPECT_EQ(rows[i].adbPort, expected[i].port) << what;
    }
}

class SystemPathsLab : public ::testing::Test {
protected:
    // Drops the selected product, so that it does not carry over into the next test.
    void TearDown() override { productState().reset(); }
};

// The lab's products, listed by a user of each name: LDPlayer's titles come from
// the user's own folder, MEmu's through captured commands.
TEST_F(SystemPathsLab, ListingOfAForeignUser) {
    // Read before any ForeignUser exists: afterwards currentUserName() gives the foreign name, and
    // the configs to copy would be looked for in the wrong place.
    const std::wstring labConfigs = platform::widen(ldConfigDirFor(platform::currentUserName()));
    for (const auto& c : kUsers) {
        if (c.gbk) continue;
        // Removing this folder also takes away the parents made for configFolder, which itself
        // removes only the config folder.
        OwnFolder userFolder(L"C:\\users\\" + c.name);
        const std::wstring configs = userFolder.path() + L"\\AppData\\Roaming\\ChangZhi2\\config\\";
        OwnFolder configFolder(configs);
        for (const wchar_t* file : {L"leidian0.config", L"leidian1.config", L"leidian2.config"}) {
            ASSERT_TRUE(CopyFileW((labConfigs + file).c_str(), (configs + file).c_str(), FALSE))
                << "no lab configs: run scripts/lab-setup.sh";
        }
        // Comes last, so the real user name is back before the folders are removed.
        ForeignUser u(c.name);
        selectEmulatorKind(kLdPlayerName);
        expectRows(listInstanceRows(), {{"leidian0", "雷电多开0", "5555"}, {"leidian1", "ldbox1", "5557"},
                                        {"leidian2", "雷电多开2", "5559"}},
                   c.what);
        selectEmulatorKind(kMemuName);
        expectRows(listInstanceRows(), {{"MEmu", "逍遥多开0", "21503"}, {"MEmu_1", "memubox1", "21513"},
                                        {"MEmu_2", "逍遥多开2", "21523"}},
                   c.what);
        EXPECT_EQ(u.leftOverFiles(), "") << c.what;
    }
}

// Runs in a copy of this program that the next test puts in a folder of a
// foreign name; skipped in the program's own run.
TEST(ForeignProgramFolder, DeviceCommands) {
    // Inherited from the parent, which starts this copy with the port set.
    wchar_t port[16] = {};
    if (GetEnvironmentVariableW(kChildPortVariable, port, 16) == 0) GTEST_SKIP() << "runs in the copy only";
    EXPECT_EQ(platform::widen(platform::programFolder()), moduleFolder());
    AdbDevice device;
    EXPECT_EQ(platform::widen(device.tool()), moduleFolder() + L"\\adb\\adb.exe");
    device.attach("127.0.0.1", platform::narrow(port));
    EXPECT_EQ(device.runCommand("shell pm clear com.a"), "Success\r\n");
    // A line end inside and none at the end, so a transfer that changes or adds line ends is
    // noticed.
    const std::string text = "line 1\r\nline 2";
    device.writeDeviceFile(text, "/sdcard/a.txt");
    EXPECT_EQ(device.readDeviceFile("/sdcard/a.txt"), text);
}

TEST_F(SystemPathsLab, DeviceCommandsFromAProgramInAForeignFolder) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (const auto& c : kUsers) {
        if (c.gbk) continue;
        ForeignUser u(c.name);
        // Gives a path such as "...\Jörg\Jörg program", with a blank even where the user name has
        // none, so the command line below needs its quotes.
        const std::wstring program = u.root() + L"\\" + c.name + L" program";
        OwnFolder programFolder(program);
        ASSERT_TRUE(CopyFileW(self, (program + L"\\system_paths_test.exe").c_str(), FALSE)) << c.what;
        // Started inside the user's temporary folder, where it keeps its device list.
        devlab::LabProcess sim(devlab::kLabDeviceFolder + "devicesim.exe " + std::to_string(kDevicePort));
        ASSERT_TRUE(sim.started()) << "devicesim.exe missing: run scripts/lab-setup.sh";
        ASSERT_TRUE(devlab::waitFor([] { return labdev::listening(kDevicePort); }));

        // Set only after the simulator is started; the copy gets it because it is given no
        // environment of its own.
        EnvironmentValue childPort(kChildPortVariable, std::to_wstring(kDevicePort));
        // Not const, because CreateProcessW may write into the command line it is given.
        std::wstring line = L"\"" + program + L"\\system_paths_test.exe\" --gtest_filter=ForeignProgramFolder.*";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &info))
            << c.what;
        // Owned from here on, so the handles are also closed when a failure leaves the test early.
        platform::UniqueHandle child(info.hProcess);
        platform::UniqueHandle thread(info.hThread);
        if (WaitForSingleObject(child.get(), 120000) != WAIT_OBJECT_0) {
            TerminateProcess(child.get(), 1);
            // Termination is not immediate, and the program file can be deleted only once the
            // process has ended.
            WaitForSingleObject(child.get(), 10000);
            FAIL() << c.what << ": the copy did not end";
        }
        // Starts as a failure, so an exit code that cannot be read does not pass.
        DWORD code = 1;
        GetExitCodeProcess(child.get(), &code);
        EXPECT_EQ(code, 0u) << c.what << ": see the copy's output above";

        // A run whose only test is skipped also exits with 0, so the simulator's log has to show
        // that the copy really sent its command.
        bool cleared = false;
        for (const auto& entry : labdev::logEntries(kDevicePort)) {
            cleared = cleared || entry == std::vector<std::string>{"shell", "pm", "clear", "com.a"};
        }
        EXPECT_TRUE(cleared) << c.what;
        // Only the test program was copied into this folder, so the tool was put there during the
        // copy's run.
        EXPECT_TRUE(exists(program + L"\\adb\\adb.exe")) << c.what;
        EXPECT_EQ(u.leftOverFiles(), "") << c.what;
    }
}

}  // namespace
