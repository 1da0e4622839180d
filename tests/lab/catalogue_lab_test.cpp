// Detection, listing and probes against the lab's stand-ins, installed by
// scripts/lab-setup.sh with three instances of each product (run-with-lab.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "catalogue/product_ldplayer.h"
#include "catalogue/product_memu.h"
#include "catalogue/product_nox.h"
#include "core/time_utils.h"
#include "platform/codepage.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "tests/support/wait_for.h"

namespace {

// One row as a listing should give it; the port is text, as in ListedInstance.
struct Expected {
    const char* name;
    const char* title;
    const char* port;
};

void expectRows(const std::vector<ListedInstance>& rows, const std::vector<Expected>& expected) {
    // Leaves the function on a length mismatch, since the loop indexes both vectors with the same
    // i. Rows must also come in the expected order.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].title, expected[i].title) << i;
        EXPECT_EQ(rows[i].adbPort, expected[i].port) << i;
    }
}

// A stand-in instance process, ended with the test.
class Instance {
public:
    Instance(const std::string& program, const std::string& parameters) {
        // The quotes keep a program path with blanks in one piece. The line is a modifiable string
        // because CreateProcessW may write into its buffer.
        std::wstring line = L"\"" + platform::widen(program) + L"\" " + platform::widen(parameters);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        // On failure the handle stays empty and started() is false, which the tests assert before
        // they wait for the instance.
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            process.reset(info.hProcess);
            // Only the process handle is needed later; an unclosed thread handle would leak.
            CloseHandle(info.hThread);
        }
    }
    ~Instance() { stop(); }
    bool started() const { return process.valid(); }
    // Can be called again, as the destructor does after a test's own stop(). It waits up to ten
    // seconds because TerminateProcess returns before the process is gone.
    void stop() {
        if (!process.valid()) return;
        TerminateProcess(process.get(), 0);
        WaitForSingleObject(process.get(), 10000);
        process.reset();
    }

private:
    platform::UniqueHandle process;
};

class Lab : public ::testing::Test {
protected:
    // The product state is shared by the whole program, so a selection left in it would carry over
    // to the next test.
    void TearDown() override { productState().reset(); }
};

TEST_F(Lab, DetectionFindsEachProduct) {
    // The last selection decides the selected kind, while the folders found by the earlier ones
    // stay in the state. One snapshot can therefore show all three.
    selectEmulatorKind(kLdPlayerName);
    selectEmulatorKind(kMemuName);
    selectEmulatorKind(kNoxName);
    const ProductSnapshot s = productState().snapshot();
    EXPECT_EQ(s.selectedKindName, "夜神");
    EXPECT_EQ(s.selectedKindKey, "yeshen");
    EXPECT_EQ(s.ldInstallDir, "C:\\lab\\LDPlayer\\");
    EXPECT_EQ(s.memuInstallDir, "C:\\lab\\Microvirt\\MEmu\\");
    EXPECT_EQ(s.noxInstallDir, "C:\\lab\\Nox\\");
    EXPECT_EQ(s.windowsUserName, platform::currentUserName());
    EXPECT_EQ(s.ldConfigDir, ldConfigDirFor(platform::currentUserName()));
}

TEST_F(Lab, ListsEveryProductWithTitlesAndPorts) {
    selectEmulatorKind(kLdPlayerName);
    auto ld = listInstanceRows();
    // Sorted by name because the order of the LDPlayer rows is not part of the expectation; the
    // other two listings are compared as returned.
    std::sort(ld.begin(), ld.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // The middle instance carries a title of its own, the others a title ending in their number.
    // Ports rise by 2 from 5555.
    expectRows(ld, {{"leidian0", "雷电多开0", "5555"}, {"leidian1", "ldbox1", "5557"}, {"leidian2", "雷电多开2", "5559"}});
    EXPECT_EQ(readLdInstanceTitle("leidian1"), "ldbox1");

    selectEmulatorKind(kMemuName);
    expectRows(listInstanceRows(),
               {{"MEmu", "逍遥多开0", "21503"}, {"MEmu_1", "memubox1", "21513"}, {"MEmu_2", "逍遥多开2", "21523"}});
    EXPECT_EQ(queryMemuInstanceTitle("MEmu_2"), "逍遥多开2");
    // An unknown machine gives an empty title, not an error.
    EXPECT_EQ(queryMemuInstanceTitle("NoSuchMachine"), "");
    EXPECT_EQ(readMemuAdbPort("MEmu_1"), "21513");

    selectEmulatorKind(kNoxName);
    expectRows(listInstanceRows(),
               {{"Nox", "夜神多开0", "62001"}, {"Nox_1", "noxbox1", "62025"}, {"Nox_2", "夜神多开2", "62049"}});
    // Passed by reference and corrected: "Nox_0" is the first instance, whose real name has no
    // number.
    std::string name = "Nox_0";
    EXPECT_EQ(readNoxAdbPort(name), "62001");
    EXPECT_EQ(name, "Nox");
}

TEST_F(Lab, StartedLdPlayerInstanceRunsWithAnUptime) {
    selectEmulatorKind(kLdPlayerName);
    // Must be false first, or the wait below would prove nothing about the process started here.
    ASSERT_FALSE(isInstanceRunning("leidian1"));
    // Index 1 stands for leidian1, so leidian0 must still count as stopped.
    Instance player(productState().ldInstallDir() + "dnplayer.exe", "index=1");
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(waitFor([] { return isInstanceRunning("leidian1"); }));
    EXPECT_FALSE(isInstanceRunning("leidian0"));
    // Starts at -1 so that a call that leaves it unset fails the range check.
    int seconds = -1;
    const std::string text = getInstanceUptime("leidian1", seconds);
    // The player stamps its disk at its start, moments ago.
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 120);
    EXPECT_EQ(text, uptimeText(seconds));
    player.stop();
    EXPECT_TRUE(waitFor([] { return !isInstanceRunning("leidian1"); }));
}

TEST_F(Lab, StartedMemuInstanceRuns) {
    selectEmulatorKind(kMemuName);
    ASSERT_FALSE(isInstanceRunning("MEmu_2"));
    // This program takes the machine's name as its parameter, not an index.
    Instance machine(productState().memuInstallDir() + "MEmu.exe", "MEmu_2");
    ASSERT_TRUE(machine.started());
    ASSERT_TRUE(waitFor([] { return isInstanceRunning("MEmu_2"); }));
    int seconds = -1;
    getInstanceUptime("MEmu_2", seconds);
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 120);
    machine.stop();
    EXPECT_TRUE(waitFor([] { return !isInstanceRunning("MEmu_2"); }));
}

TEST_F(Lab, NoxInstancesCountAsRunningFromTheirDiskTime) {
    selectEmulatorKind(kNoxName);
    // No process is started for this: the instance counts as running all the same.
    EXPECT_TRUE(isInstanceRunning("Nox_1"));
    // Dated here, as the lab dates it: an earlier test may have started the instance.
    const std::string disk = noxVmFolder(productState().snapshot(), "Nox_1") + "Nox_1-disk2.vmdk";
    // Write access to the attributes is all SetFileTime needs, and the sharing flags allow other
    // handles that read or write the disk.
    platform::UniqueHandle file(CreateFileW(platform::widen(disk).c_str(), FILE_WRITE_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid()) << disk;
    // The fields are year, month, day of week and day, so this is 2 January 2020; the conversion
    // ignores the day of week.
    SYSTEMTIME date = {2020, 1, 0, 2, 0, 0, 0, 0};
    FILETIME stamp;
    SystemTimeToFileTime(&date, &stamp);
    // Only the last write time changes; null leaves the creation and access times alone.
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &stamp));
    file.reset();
    int seconds = -1;
    const std::string text = getInstanceUptime("Nox_1", seconds);
    // One year is 31,536,000 seconds, a bound that any present-day clock exceeds for a date in
    // 2020.
    EXPECT_GT(seconds, 3600 * 24 * 365);
    EXPECT_EQ(text, uptimeText(seconds));
}

}  // namespace
