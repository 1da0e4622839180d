// The product switches, the list cycle, launch and close against the emulator
// stand-ins installed by scripts/lab-setup.sh (3 instances of each product).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/instance_monitor.h"
#include "catalogue/instance_probes.h"
#include "catalogue/launch_close.h"
#include "core/settings.h"
#include "catalogue/switches.h"
#include "catalogue/window_search.h"
#include "tests/support/lab_processes.h"
#include "tests/support/wait_for.h"

namespace {

using Strings = std::vector<std::string>;
using Marks = std::vector<std::pair<SwitchMark, bool>>;
const SwitchMark kLdPlayerMark = SwitchMark::product(EmulatorKind::LdPlayer);
const SwitchMark kNoxMark = SwitchMark::product(EmulatorKind::Nox);
const SwitchMark kMemuMark = SwitchMark::product(EmulatorKind::Memu);
const SwitchMark kSequentialBootMark{SwitchMark::Group::SequentialBoot};
const SwitchMark kSimultaneousBootMark{SwitchMark::Group::SimultaneousBoot};

// Names come in row order, so comparing them checks the order of the list too.
Strings listedNames() {
    Strings out;
    for (const InstanceRow& row : instanceList().snapshot()) out.push_back(row.name());
    return out;
}

// The tests run the product's own monitor sources with two replaced: no boot is reported as
// waiting, and the run plan tick only notes its thread. Switches, launches and closes then act on
// real processes, and the results are read from the instance list, the recorded marks and the
// top-level windows.
class SwitchAndClose : public ::testing::Test {
protected:
    void SetUp() override {
        MonitorSources sources = productMonitorSources();
        sources.waitingBootCount = [](const std::vector<std::string>&) { return 0; };
        sources.tickRunPlan = [this](int, const Strings&, const std::vector<int>&) { tickThread = GetCurrentThreadId(); };
        installMonitorSources(sources);
        installSwitchMarkSetter([this](SwitchMark mark, bool checked) { marks.emplace_back(mark, checked); });
    }
    void TearDown() override {
        // The installed callbacks capture this fixture, so they are taken out here, before it is
        // destroyed.
        labtest::endLabInstances();
        installSwitchMarkSetter(nullptr);
        installMonitorSources({});
    }

    // Marks in the order they were set; they pile up over a test unless it clears them.
    Marks marks;
    // 0 means no tick yet, as no thread has that id.
    DWORD tickThread = 0;
};

TEST_F(SwitchAndClose, ProductSwitchRefillsTheListInTheCallingThread) {
    struct Case {
        EmulatorKind product;
        const char* code;
        Strings expected;
        Marks marks;
    } cases[] = {
        {EmulatorKind::LdPlayer, "ld", {"leidian0", "leidian1", "leidian2"},
         {{kMemuMark, false}, {kNoxMark, false}, {kLdPlayerMark, true}}},
        {EmulatorKind::Nox, "ys", {"Nox", "Nox_1", "Nox_2"},
         {{kMemuMark, false}, {kNoxMark, true}, {kLdPlayerMark, false}}},
        {EmulatorKind::Memu, "xy", {"MEmu", "MEmu_1", "MEmu_2"},
         {{kMemuMark, true}, {kNoxMark, false}, {kLdPlayerMark, false}}},
    };
    for (const Case& c : cases) {
        marks.clear();
        tickThread = 0;
        switchProduct(c.product);
        EXPECT_EQ(readSetting("mnqDefault"), c.code);
        EXPECT_EQ(listedNames(), c.expected) << c.code;
        EXPECT_EQ(marks, c.marks) << c.code;
        EXPECT_EQ(tickThread, GetCurrentThreadId()) << c.code;
    }
}

// Choosing the product already shown must not rebuild its rows, or the check and the feedback text
// of row 1 would be lost.
TEST_F(SwitchAndClose, SameProductAgainKeepsChecksAndFeedback) {
    switchProduct(EmulatorKind::LdPlayer);
    instanceList().setChecked(1, true);
    instanceList().setCell(1, kColumnFeedback, "开机完成");
    switchProduct(EmulatorKind::LdPlayer);
    EXPECT_TRUE(instanceList().isChecked(1));
    EXPECT_EQ(instanceList().cell(1, kColumnFeedback), "开机完成");
}

TEST_F(SwitchAndClose, BootOrderSwitchStoresAndMarks) {
    setBootOrder(true);
    EXPECT_EQ(readSetting("startType"), "1");
    setBootOrder(false);
    EXPECT_EQ(readSetting("startType"), "0");
    const Marks expected = {{kSimultaneousBootMark, false}, {kSequentialBootMark, true},
                            {kSimultaneousBootMark, true}, {kSequentialBootMark, false}};
    EXPECT_EQ(marks, expected);
}

// Runs a monitor pass itself, since the cells change only when one fills them; that makes it
// usable as a polling condition. An uptime such as "00:01:05" has 8 characters and a colon at
// index 2. A missing row counts as not running.
bool rowRunning(const std::string& name) {
    monitorInstanceList(1);
    int row = instanceList().findRow(name);
    if (row < 0) return false;
    const std::string uptime = instanceList().cell(row, kColumnUptime);
    return instanceList().cell(row, kColumnRunState) == "开机中" && uptime.size() == 8 && uptime[2] == ':';
}

// A missing row is not a stopped one: the instance must be listed, with "/" as its uptime.
bool rowStopped(const std::string& name) {
    monitorInstanceList(1);
    int row = instanceList().findRow(name);
    return row >= 0 && instanceList().cell(row, kColumnRunState) == "已关机" &&
           instanceList().cell(row, kColumnUptime) == "/";
}

TEST_F(SwitchAndClose, LdPlayerStartsShowsUptimeAndCloseEndsItsProcess) {
    switchProduct(EmulatorKind::LdPlayer);
    // Stopped beforehand, so the running state seen later comes from this launch.
    ASSERT_TRUE(rowStopped("leidian1"));
    launchSelectedInstance("leidian1");
    ASSERT_TRUE(waitFor([] { return rowRunning("leidian1"); }));
    // The player takes its disk before it opens its window.
    ASSERT_TRUE(waitFor([] { return findTopWindow("dnplayer.exe", "LDPlayerMainFrame", "ldbox1") > 0; }));
    // The neighbour is still off, so the launch reached only the named instance.
    EXPECT_TRUE(rowStopped("leidian0"));
    closeInstance("leidian1");
    EXPECT_TRUE(waitFor([] { return rowStopped("leidian1"); }));
    EXPECT_EQ(findTopWindow("dnplayer.exe", "LDPlayerMainFrame", "ldbox1"), -1);
}

TEST_F(SwitchAndClose, MemuCloseEndsTheWindowsProcess) {
    switchProduct(EmulatorKind::Memu);
    ASSERT_TRUE(rowStopped("MEmu_2"));
    launchSelectedInstance("MEmu_2");
    ASSERT_TRUE(waitFor([] { return rowRunning("MEmu_2"); }));
    // The window is seen before the close, so the -1 at the end means that it went away, not that
    // it had yet to open. The window carries the title, not the name MEmu_2.
    ASSERT_TRUE(waitFor([] { return findTopWindow("MEmu.exe", "Qt5QWindowIcon", "逍遥多开2") > 0; }));
    closeInstance("MEmu_2");
    EXPECT_TRUE(waitFor([] { return rowStopped("MEmu_2"); }));
    EXPECT_EQ(findTopWindow("MEmu.exe", "Qt5QWindowIcon", "逍遥多开2"), -1);
}

TEST_F(SwitchAndClose, NoxQuitCommandEndsTheInstance) {
    switchProduct(EmulatorKind::Nox);
    launchSelectedInstance("Nox_1");
    ASSERT_TRUE(waitFor([] { return findTopWindow("Nox.exe", "", "noxbox1") > 0; }));
    closeInstance("Nox_1");
    // Polled, because the window may outlast the call that asks the instance to quit.
    EXPECT_TRUE(waitFor([] { return findTopWindow("Nox.exe", "", "noxbox1") == -1; }));
}

TEST_F(SwitchAndClose, CloseWithoutProductDoesNothing) {
    switchProduct(EmulatorKind::LdPlayer);
    launchSelectedInstance("leidian1");
    platform::WindowHandle window = 0;
    ASSERT_TRUE(waitFor([&] { return (window = findTopWindow("dnplayer.exe", "LDPlayerMainFrame", "ldbox1")) > 0; }));
    // Opened while the product is still selected and the window exists. The handle stays bound to
    // this process even after it ends, and SYNCHRONIZE is all that a wait needs.
    HANDLE player = OpenProcess(SYNCHRONIZE, FALSE, getWindowProcessId(window));
    ASSERT_NE(player, nullptr);
    productState().reset();
    closeInstance("leidian1");
    // The close did not select a product by itself.
    EXPECT_EQ(getSelectedKindName(), "");
    // The LDPlayer close ends the process before it returns; give a stray one time to show.
    EXPECT_EQ(WaitForSingleObject(player, 1000), static_cast<DWORD>(WAIT_TIMEOUT)) << "the instance was closed";
    // The same close with the product selected does end it, so the check above can fail.
    switchProduct(EmulatorKind::LdPlayer);
    closeInstance("leidian1");
    EXPECT_EQ(WaitForSingleObject(player, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(player);
}

}  // namespace
