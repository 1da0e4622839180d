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
#include "catalogue/settings.h"
#include "catalogue/switches.h"
#include "catalogue/window_search.h"

namespace {

using Strings = std::vector<std::string>;
using Marks = std::vector<std::pair<SwitchMark, bool>>;

// Polls every 100 ms, so 30 seconds means 300 polls plus the time the condition itself takes. The
// call after the loop catches a condition that became true during the last sleep.
bool waitFor(const std::function<bool()>& condition, int seconds = 30) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

Strings listedNames() {
    Strings out;
    for (const InstanceRow& row : instanceList().snapshot()) out.push_back(row.name());
    return out;
}

class SwitchAndClose : public ::testing::Test {
protected:
    void SetUp() override {
        MonitorSources sources = productMonitorSources();
        sources.queuedBootCount = [] { return 0; };
        sources.tickRunPlan = [this](int, const Strings&, const std::vector<int>&) { tickThread = GetCurrentThreadId(); };
        installMonitorSources(sources);
        installSwitchMarkSetter([this](SwitchMark mark, bool checked) { marks.emplace_back(mark, checked); });
    }
    void TearDown() override {
        // Both recorders capture this, so they are taken out before the fixture object goes; a
        // later call would write into a destroyed object.
        installSwitchMarkSetter(nullptr);
        installMonitorSources({});
    }

    Marks marks;
    DWORD tickThread = 0;
};

// Each handler must have stored its code, filled the list and run the tick by the time it returns,
// which is why nothing here waits.
TEST_F(SwitchAndClose, ProductSwitchRefillsTheListInTheCallingThread) {
    struct Case {
        void (*handler)();
        const char* code;
        Strings expected;
        Marks marks;
    } cases[] = {
        {onLdPlayerMenu, "ld", {"leidian0", "leidian1", "leidian2"},
         {{SwitchMark::Memu, false}, {SwitchMark::Nox, false}, {SwitchMark::LdPlayer, true}}},
        {onNoxMenu, "ys", {"Nox", "Nox_1", "Nox_2"},
         {{SwitchMark::Memu, false}, {SwitchMark::Nox, true}, {SwitchMark::LdPlayer, false}}},
        {onMemuMenu, "xy", {"MEmu", "MEmu_1", "MEmu_2"},
         {{SwitchMark::Memu, true}, {SwitchMark::Nox, false}, {SwitchMark::LdPlayer, false}}},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the comparison sees the marks of one switch only. No
        // thread has the id 0, so a tick that did not run fails the thread check.
        marks.clear();
        tickThread = 0;
        c.handler();
        EXPECT_EQ(readSetting("mnqDefault"), c.code);
        EXPECT_EQ(listedNames(), c.expected) << c.code;
        EXPECT_EQ(marks, c.marks) << c.code;
        EXPECT_EQ(tickThread, GetCurrentThreadId()) << c.code;
    }
}

// The check and the feedback text are set by hand on row 1, so a second choice of the same product
// that rebuilt the row from scratch would lose them.
TEST_F(SwitchAndClose, SameProductAgainKeepsChecksAndFeedback) {
    onLdPlayerMenu();
    instanceList().setChecked(1, true);
    instanceList().setCell(1, kColumnFeedback, "开机完成");
    onLdPlayerMenu();
    EXPECT_TRUE(instanceList().isChecked(1));
    EXPECT_EQ(instanceList().cell(1, kColumnFeedback), "开机完成");
}

TEST_F(SwitchAndClose, BootOrderSwitchStoresAndMarks) {
    onSequentialBootMenu();
    EXPECT_EQ(readSetting("startType"), "1");
    onSimultaneousBootMenu();
    EXPECT_EQ(readSetting("startType"), "0");
    // The marks are not cleared between the two handlers, so all four are compared in order of
    // arrival: each switch reports the simultaneous item first and gives the two items opposite
    // values.
    const Marks expected = {{SwitchMark::SimultaneousBoot, false}, {SwitchMark::SequentialBoot, true},
                            {SwitchMark::SimultaneousBoot, true}, {SwitchMark::SequentialBoot, false}};
    EXPECT_EQ(marks, expected);
}

// Runs the monitor before reading the cells, so each poll by waitFor also drives the list forward.
// An uptime such as "00:01:05" has 8 characters and a colon at index 2; the "/" of a stopped row
// fails that test, and so does a missing row.
bool rowRunning(const std::string& name) {
    monitorInstanceList(1);
    int row = instanceList().findRow(name);
    if (row < 0) return false;
    const std::string uptime = instanceList().cell(row, kColumnUptime);
    return instanceList().cell(row, kColumnRunState) == "开机中" && uptime.size() == 8 && uptime[2] == ':';
}

// A missing row does not count as stopped, so an instance that vanished from the list cannot pass
// for a closed one.
bool rowStopped(const std::string& name) {
    monitorInstanceList(1);
    int row = instanceList().findRow(name);
    return row >= 0 && instanceList().cell(row, kColumnRunState) == "已关机" &&
           instanceList().cell(row, kColumnUptime) == "/";
}

TEST_F(SwitchAndClose, LdPlayerStartsShowsUptimeAndCloseEndsItsProcess) {
    onLdPlayerMenu();
    ASSERT_TRUE(rowStopped("leidian1"));
    launchLdInstance("leidian1");
    ASSERT_TRUE(waitFor([] { return rowRunning("leidian1"); }));
    ASSERT_GT(findTopWindow("dnplayer.exe", "LDPlayerMainFrame", "ldbox1"), 0);
    // The neighbour must still be stopped; a launch or a window match that took the wrong instance
    // would show here.
    EXPECT_TRUE(rowStopped("leidian0"));
    closeInstance("leidian1");
    EXPECT_TRUE(waitFor([] { return rowStopped("leidian1"); }));
    // The row state and the window are checked separately, as the state is what the monitor
    // reports and the window shows that the instance itself is gone.
    EXPECT_EQ(findTopWindow("dnplayer.exe", "LDPlayerMainFrame", "ldbox1"), -1);
}

TEST_F(SwitchAndClose, MemuCloseEndsTheWindowsProcess) {
    onMemuMenu();
    ASSERT_TRUE(rowStopped("MEmu_2"));
    launchMemuInstance("MEmu_2");
    ASSERT_TRUE(waitFor([] { return rowRunning("MEmu_2"); }));
    // The title ends in the instance's number, so this window belongs to MEmu_2 and to no other
    // instance.
    ASSERT_GT(findTopWindow("MEmu.exe", "Qt5QWindowIcon", "逍遥多开2"), 0);
    closeInstance("MEmu_2");
    EXPECT_TRUE(waitFor([] { return rowStopped("MEmu_2"); }));
    EXPECT_EQ(findTopWindow("MEmu.exe", "Qt5QWindowIcon", "逍遥多开2"), -1);
}

TEST_F(SwitchAndClose, NoxQuitCommandEndsTheInstance) {
    onNoxMenu();
    launchNoxInstance("Nox_1");
    // This test follows the window alone, from its appearance to its end, and does not look at the
    // row's state.
    ASSERT_TRUE(waitFor([] { return findTopWindow("Nox.exe", "", "noxbox1") > 0; }));
    closeInstance("Nox_1");
    EXPECT_TRUE(waitFor([] { return findTopWindow("Nox.exe", "", "noxbox1") == -1; }));
}

TEST_F(SwitchAndClose, CloseWithoutProductDoesNothing) {
    // With the product state reset, closing must neither fail nor select a product on the way, so
    // the kind name stays empty.
    productState().reset();
    closeInstance("leidian0");
    EXPECT_EQ(getSelectedKindName(), "");
}

}  // namespace
