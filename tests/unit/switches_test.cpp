// The product switch that does not wait for its list cycle, against a listing
// that a test holds, as a slow product tool holds a cycle.
#include "catalogue/switches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_list.h"
#include "catalogue/instance_monitor.h"
#include "core/settings.h"
#include "platform/threads.h"
#include "tests/support/wait_for.h"

namespace {

using Strings = std::vector<std::string>;
using Marks = std::vector<std::pair<SwitchMark, bool>>;
const SwitchMark kLdPlayerMark = SwitchMark::product(EmulatorKind::LdPlayer);
const SwitchMark kNoxMark = SwitchMark::product(EmulatorKind::Nox);
const SwitchMark kMemuMark = SwitchMark::product(EmulatorKind::Memu);

class SwitchWithoutWaiting : public ::testing::Test {
protected:
    template <typename F>
    auto locked(F read) {
        std::lock_guard<std::mutex> guard(lock);
        return read();
    }

    void SetUp() override {
        clearList();
        productState().reset();
        MonitorSources sources;
        sources.listInstances = [this](Strings& names, Strings& titles, Strings& ports) {
            std::unique_lock<std::mutex> guard(lock);
            const std::string product = getSelectedKindName();
            listings.push_back(product);
            gateMoved.wait(guard, [this] { return gateOpen; });
            names = instancesOf[product];
            titles.assign(names.size(), "");
            ports.assign(names.size(), "");
        };
        sources.tickRunPlan = [this](int, const Strings&, const std::vector<int>&) {
            std::lock_guard<std::mutex> guard(lock);
            ++ticks;
        };
        installMonitorSources(sources);
        installSwitchMarkSetter([this](SwitchMark mark, bool checked) {
            std::lock_guard<std::mutex> guard(lock);
            marks.emplace_back(mark, checked);
        });
    }

    void TearDown() override {
        openGate();
        // Every cycle that listed has ended before the fakes go.
        EXPECT_TRUE(waitFor([this] { return locked([this] { return ticks == static_cast<int>(listings.size()); }); }));
        installMonitorSources({});
        installSwitchMarkSetter(nullptr);
        clearList();
        productState().reset();
    }

    static void clearList() {
        while (instanceList().rowCount() > 0) instanceList().deleteRow(0);
    }

    void openGate() {
        std::lock_guard<std::mutex> guard(lock);
        gateOpen = true;
        gateMoved.notify_all();
    }

    // A cycle of the monitor, held in its listing until the gate opens.
    platform::JoinableThread holdACycle() {
        platform::JoinableThread cycle([] { monitorInstanceList(1); });
        EXPECT_TRUE(waitFor([this] { return locked([this] { return listings.size() == 1; }); }));
        return cycle;
    }

    // Switches from a thread of its own, so that a switch that waits fails the
    // test rather than hang it.
    bool switchReturnsAtOnce(EmulatorKind kind) {
        std::atomic<bool> returned{false};
        platform::JoinableThread caller([&] {
            switchProductWithoutWaiting(kind);
            returned = true;
        });
        if (waitFor([&] { return returned.load(); }, 10000)) return true;
        openGate();
        return false;
    }

    bool cyclesEnded(int count) {
        return waitFor([&] { return locked([&] { return ticks == count; }); });
    }

    Strings listedNames() {
        Strings names;
        for (const InstanceRow& row : instanceList().snapshot()) names.push_back(row.name());
        return names;
    }

    std::mutex lock;
    std::condition_variable gateMoved;
    bool gateOpen = false;
    std::map<std::string, Strings> instancesOf = {
        {"雷电", {"leidian0"}}, {"夜神", {"Nox", "Nox_1"}}, {"逍遥", {"MEmu", "MEmu_1", "MEmu_2"}}};
    Strings listings;  // the product selected at each listing
    int ticks = 0;
    Marks marks;
};

TEST_F(SwitchWithoutWaiting, ChangesAtOnceWhileACycleIsUnderWayAndItsOwnCycleFollows) {
    platform::JoinableThread held = holdACycle();
    ASSERT_TRUE(switchReturnsAtOnce(EmulatorKind::Nox)) << "the switch waited for the cycle under way";
    EXPECT_EQ(readSetting("mnqDefault"), "ys");
    EXPECT_EQ(getSelectedKindName(), "夜神");
    EXPECT_EQ(locked([this] { return marks; }),
              (Marks{{kMemuMark, false}, {kNoxMark, true}, {kLdPlayerMark, false}}));
    openGate();
    ASSERT_TRUE(cyclesEnded(2));
    EXPECT_EQ(locked([this] { return listings; }), (Strings{"", "夜神"}));
    EXPECT_EQ(listedNames(), (Strings{"Nox", "Nox_1"}));
}

TEST_F(SwitchWithoutWaiting, SwitchesMadeBeforeItsCycleListsShareIt) {
    platform::JoinableThread held = holdACycle();
    for (EmulatorKind kind : {EmulatorKind::Memu, EmulatorKind::LdPlayer, EmulatorKind::Nox, EmulatorKind::Memu})
        ASSERT_TRUE(switchReturnsAtOnce(kind));
    openGate();
    ASSERT_TRUE(cyclesEnded(2));
    EXPECT_EQ(locked([this] { return listings; }), (Strings{"", "逍遥"})) << "one cycle for the four switches";
    EXPECT_EQ(listedNames(), (Strings{"MEmu", "MEmu_1", "MEmu_2"}));
    // A switch after that cycle gets one of its own.
    ASSERT_TRUE(switchReturnsAtOnce(EmulatorKind::LdPlayer));
    ASSERT_TRUE(cyclesEnded(3));
    EXPECT_EQ(locked([this] { return listings; }), (Strings{"", "逍遥", "雷电"}));
    EXPECT_EQ(listedNames(), (Strings{"leidian0"}));
}

}  // namespace
