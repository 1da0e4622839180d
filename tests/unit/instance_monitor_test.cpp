#include "catalogue/instance_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "platform/threads.h"

namespace {

// One entry of the fake product's listing. The cases fill it by position, so the order name,
// title, port matters.
struct Listed {
    std::string name, title, port;
};

// A fake product, task file and scheduler around one list.
class ListCycle : public ::testing::Test {
protected:
    ListCycle() {
        // Reads listing afresh on each call, so a case can change it between two cycles. The
        // output vectors are emptied first because the caller may pass them in filled.
        sources.listInstances = [this](auto& names, auto& titles, auto& ports) {
            names.clear();
            titles.clear();
            ports.clear();
            for (const Listed& l : listing) {
                names.push_back(l.name);
                titles.push_back(l.title);
                ports.push_back(l.port);
            }
        };
        sources.readSetting = [this](const std::string& key) { return key == "taskAutoAdd" ? autoAdd : ""; };
        // A missing key gives the caller's fallback while a stored "0" comes back as "0". The
        // auto-add cases need the two kept apart.
        sources.readTaskSetting = [this](const std::string& key, const std::string& fallback) {
            auto it = taskFile.find(key);
            return it == taskFile.end() ? fallback : it->second;
        };
        // The counter also catches a write that stores the value already there, which a look at
        // the map would miss.
        sources.writeTaskSetting = [this](const std::string& key, const std::string& value) {
            taskFile[key] = value;
            ++taskWrites;
        };
        sources.isInstanceRunning = [this](const std::string& name) { return running.count(name) > 0; };
        // The text and the number agree (65 s is 00:01:05), so one running instance checks both
        // the uptime column and the value passed to the tick.
        sources.getInstanceUptime = [](const std::string&, int& seconds) {
            seconds = 65;
            return std::string("00:01:05");
        };
        sources.waitingBootCount = [this](const std::vector<std::string>&) { return queued; };
        // Keeps copies of the last tick's arguments only; ticks tells how many calls there were.
        sources.tickRunPlan = [this](int active, const auto& names, const auto& uptimes) {
            ++ticks;
            tickActive = active;
            tickNames = names;
            tickUptimes = uptimes;
        };
        sources.setBindMenuCaption = [this](const std::string& caption) { bindCaption = caption; };
    }

    void cycle() { runListCycle(list, plan, sources); }

    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r) out.push_back(list.cell(r, c));
        return out;
    }

    InstanceList list;
    PlanList plan;
    MonitorSources sources;
    std::vector<Listed> listing;
    std::string autoAdd;
    std::map<std::string, std::string> taskFile;
    int taskWrites = 0;
    std::set<std::string> running;
    int queued = 0;
    int ticks = 0;
    // Starts at -1 so that a tick with no active instance, which would store 0, differs from no
    // tick at all.
    int tickActive = -1;
    std::vector<std::string> tickNames;
    std::vector<int> tickUptimes;
    std::string bindCaption;
};

using Strings = std::vector<std::string>;

// Only leidian1 runs. The stopped row shows "/" instead of an uptime, and the tick receives the
// names and uptimes of running instances alone.
TEST_F(ListCycle, FillsRowsWithStateAndUptime) {
    listing = {{"leidian0", "雷电模拟器-0", "5555"}, {"leidian1", "测试", "5557"}};
    running = {"leidian1"};
    cycle();
    EXPECT_EQ(column(kColumnRowNumber), (Strings{"1", "2"}));
    EXPECT_EQ(column(kColumnTitle), (Strings{"雷电模拟器-0", "测试"}));
    EXPECT_EQ(column(kColumnAdbPort), (Strings{"5555", "5557"}));
    EXPECT_EQ(column(kColumnRunState), (Strings{"已关机", "开机中"}));
    EXPECT_EQ(column(kColumnUptime), (Strings{"/", "00:01:05"}));
    EXPECT_EQ(column(kColumnFeedback), (Strings{"", ""}));
    EXPECT_EQ(tickNames, (Strings{"leidian1"}));
    EXPECT_EQ(tickUptimes, (std::vector<int>{65}));
}

// Ticks and feedback exist only in the list, not in the listing. A cycle that rebuilt the rows
// would lose them, so it has to change the title in the row that is already there.
TEST_F(ListCycle, UpdatesInPlaceKeepingChecksAndFeedback) {
    listing = {{"a", "A", "1"}, {"b", "B", "2"}};
    cycle();
    list.setChecked(1, true);
    list.setCell(1, kColumnFeedback, "开机完成");
    listing[1].title = "B2";
    cycle();
    EXPECT_EQ(column(kColumnName), (Strings{"a", "b"}));
    EXPECT_EQ(list.cell(1, kColumnTitle), "B2");
    EXPECT_TRUE(list.isChecked(1));
    EXPECT_EQ(list.cell(1, kColumnFeedback), "开机完成");
}

// Removing b moves c from number 3 to 2. The tick and feedback set on b must go with its row and
// not pass to c, which takes over its index.
TEST_F(ListCycle, VanishedRowGoesAndOthersAreRenumbered) {
    listing = {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}};
    cycle();
    list.setChecked(1, true);
    list.setCell(1, kColumnFeedback, "x");
    listing.erase(listing.begin() + 1);
    cycle();
    EXPECT_EQ(column(kColumnName), (Strings{"a", "c"}));
    EXPECT_EQ(column(kColumnRowNumber), (Strings{"1", "2"}));
    // Back again: a new row at the bottom, unchecked, no feedback.
    listing.push_back({"b", "", ""});
    cycle();
    EXPECT_EQ(column(kColumnName), (Strings{"a", "c", "b"}));
    EXPECT_FALSE(list.isChecked(2));
    EXPECT_EQ(list.cell(2, kColumnFeedback), "");
}

// Rows are matched by name: the second "a" finds the row made for the first and overwrites its
// title and port, so there is one row and not two.
TEST_F(ListCycle, DuplicateNameGivesOneRowWithTheLaterEntry) {
    listing = {{"a", "first", "1"}, {"a", "second", "2"}};
    cycle();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.cell(0, kColumnTitle), "second");
    EXPECT_EQ(list.cell(0, kColumnAdbPort), "2");
}

// With auto-add on, a new instance without a key gets "1" written and its mark in the same cycle.
// A stored "0" is an answer already given and stays, so that instance remains unbound.
TEST_F(ListCycle, AutoAddBindsOnlyInstancesWithoutAKey) {
    struct Case {
        const char* autoAdd;
        const char* existing;  // nullptr: no key in the task file
        const char* expectedKey;
        const char* expectedMark;
    } cases[] = {
        {"1", nullptr, "1", "√"},
        {"1", "0", "0", ""},
        {"1", "1", "1", "√"},
        {"0", nullptr, nullptr, ""},
        {"", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Fresh lists make "new" a newly seen instance in each case; with the fixture's list it
        // would be known after the first one.
        InstanceList fresh;
        PlanList freshPlan;
        taskFile.clear();
        if (c.existing) taskFile["new"] = c.existing;
        autoAdd = c.autoAdd;
        listing = {{"new", "", ""}};
        runListCycle(fresh, freshPlan, sources);
        auto it = taskFile.find("new");
        if (c.expectedKey) {
            ASSERT_NE(it, taskFile.end()) << c.autoAdd;
            EXPECT_EQ(it->second, c.expectedKey) << c.autoAdd;
        } else {
            EXPECT_EQ(it, taskFile.end()) << c.autoAdd;
        }
        EXPECT_EQ(fresh.cell(0, kColumnPlanMark), c.expectedMark) << c.autoAdd << " " << (c.existing ? c.existing : "-");
    }
}

// The first cycle, with auto-add off, makes "a" a known row. Switching auto-add on afterwards must
// not bind it, although its key is still missing.
TEST_F(ListCycle, AutoAddConsultsOnlyNewInstances) {
    listing = {{"a", "", ""}};
    cycle();
    autoAdd = "1";
    cycle();
    EXPECT_EQ(taskWrites, 0);
}

// Two of three keys are "1", so the caption counts 2. Emptying the task file must take back the
// marks, the plan names and the count in the next cycle.
TEST_F(ListCycle, PlanMarksPlanListAndCaption) {
    listing = {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}};
    taskFile = {{"a", "1"}, {"b", "0"}, {"c", "1"}};
    cycle();
    EXPECT_EQ(column(kColumnPlanMark), (Strings{"√", "", "√"}));
    EXPECT_EQ(plan.names(), (Strings{"a", "c"}));
    EXPECT_EQ(bindCaption, "绑定模拟器（2个）");
    taskFile = {};
    cycle();
    EXPECT_TRUE(plan.names().empty());
    EXPECT_EQ(bindCaption, "绑定模拟器（0个）");
}

// The count given to the tick is running plus waiting: 2 + 3 = 5.
TEST_F(ListCycle, ActiveCountAddsQueuedNames) {
    listing = {{"a", "", ""}, {"b", "", ""}, {"c", "", ""}};
    running = {"a", "c"};
    queued = 3;
    cycle();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(tickActive, 5);
}

// An empty listing is taken as it is and removes the last row, and the plan is still ticked, hence
// two ticks for two cycles.
TEST_F(ListCycle, EmptyListingEmptiesTheList) {
    listing = {{"a", "", ""}};
    taskFile = {{"a", "1"}};
    cycle();
    listing.clear();
    cycle();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(plan.names().empty());
    EXPECT_EQ(ticks, 2);
}

// A cycle counts as inside from its listing call until its tick. The sleep before the decrement
// keeps it there long enough for another thread to enter, so overlapping cycles would raise most
// above 1.
TEST_F(ListCycle, CyclesNeverInterleave) {
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    // A copy of the fixture's function, taken before the member is replaced; the wrapper would
    // otherwise call itself. It hides the member list in this body, while cycle() still uses the
    // member.
    auto list = sources.listInstances;
    sources.listInstances = [&](auto& names, auto& titles, auto& ports) {
        most = std::max(most.load(), ++inside);
        list(names, titles, ports);
    };
    sources.tickRunPlan = [&](int, const auto&, const auto&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
    };
    listing = {{"a", "", ""}, {"b", "", ""}};
    std::vector<platform::JoinableThread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 10; ++i) cycle();
        });
    }
    // All threads have to end before the list is read and before the locals captured by reference
    // go out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(column(kColumnName), (Strings{"a", "b"}));
}

// Reads outside the list give an empty text, writes return false and a delete does nothing.
// kColumnCount is one past the last column, so it is refused even where the row exists.
TEST(InstanceListModel, OutOfRangeIsHarmless) {
    InstanceList list;
    EXPECT_EQ(list.cell(0, 0), "");
    EXPECT_FALSE(list.setCell(0, 1, "x"));
    list.appendRow({});
    EXPECT_FALSE(list.setCell(0, kColumnCount, "x"));
    EXPECT_EQ(list.cell(-1, 1), "");
    list.deleteRow(5);
    EXPECT_EQ(list.rowCount(), 1);
}

TEST(InstanceListModel, CellsByNameFollowTheRowWhenRowsAboveGo) {
    // A long boot writes its feedback by name while the monitor removes rows.
    InstanceList list;
    for (const char* name : {"a", "b", "c"}) {
        std::array<std::string, kColumnCount> cells;
        cells[kColumnName] = name;
        cells[kColumnAdbPort] = std::string("port-") + name;
        list.appendRow(cells);
    }
    // Moves c from index 2 to 1. A writer that had remembered the index would now miss its row,
    // while the name still finds it.
    list.deleteRow(0);
    EXPECT_TRUE(list.setCellOfName("c", kColumnFeedback, "done"));
    EXPECT_EQ(list.cell(1, kColumnFeedback), "done");
    EXPECT_EQ(list.cell(0, kColumnFeedback), "");
    EXPECT_EQ(list.cellOfName("c", kColumnAdbPort), "port-c");
    EXPECT_FALSE(list.setCellOfName("a", kColumnFeedback, "lost")) << "a text for a row that is gone is dropped";
    EXPECT_EQ(list.cellOfName("a", kColumnAdbPort), "");
    EXPECT_EQ(list.cellOfName("c", kColumnCount), "");
}

}  // namespace
