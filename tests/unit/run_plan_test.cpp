#include "automation/run_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Settings, task file, plan and catalogue in memory; every effect lands in one
// log, so the order of writes, boots, closes and status texts is checked too.
struct FakePlan {
    std::map<std::string, std::string> settings;
    // Progress is kept here under "index", apart from the settings. Writes land in the same map,
    // so another tick on the same object would continue from the new value.
    std::map<std::string, std::string> task;
    // Three entries by default, so index 1 shows as 33% and index 3 means the plan is done.
    std::vector<std::string> plan{"p1", "p2", "p3"};
    std::set<std::string> running;
    Log log;

    RunPlanSources sources() {
        RunPlanSources s;
        s.readSetting = [this](const std::string& key) { return valueOf(settings, key); };
        s.readTaskSetting = [this](const std::string& key) { return valueOf(task, key); };
        s.writeTaskSetting = [this](const std::string& key, const std::string& value) {
            task[key] = value;
            log.push_back("write:" + key + "=" + value);
        };
        s.planNames = [this] { return plan; };
        s.isInstanceRunning = [this](const std::string& name) { return running.count(name) > 0; };
        s.queueBoot = [this](const std::string& name) { log.push_back("queue:" + name); };
        s.closeInstance = [this](const std::string& name) { log.push_back("close:" + name); };
        s.showStatus = [this](const std::string& text, const std::string& mode) {
            log.push_back("status:" + text);
            if (mode != settings["taskType"]) log.push_back("made for another mode: " + mode);
        };
        return s;
    }

    // The active count is given on its own and not worked out from the running set or the names,
    // so a case can claim seven active instances while listing none. The log returned is the whole
    // one, including entries from earlier ticks on the same object.
    Log tick(int active, const std::vector<std::string>& names = {}, const std::vector<int>& uptimes = {}) {
        tickRunPlan(sources(), active, names, uptimes);
        return log;
    }

    // A missing key reads as an empty string, so the tick cannot tell an unset value from an empty
    // one.
    static std::string valueOf(const std::map<std::string, std::string>& values, const std::string& key) {
        const auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
};

// Running instances that have all run for a day: any mode that closes would
// close them. "loose" is in no plan.
const std::vector<std::string> kOverdueNames{"p1", "loose"};
// Uptimes are in seconds and belong to the names by position. 86400 is far above the 60 that a run
// time of 1 minute allows.
const std::vector<int> kOverdueUptimes{86400, 86400};

// The other settings would allow both a boot and a close, so only the type holds the tick back. It
// is compared as exact text: "01" and " 1" are not taken for "1".
TEST(RunPlanTick, OtherTaskTypesDoNothingAtAll) {
    for (const char* type : {"", "2", "4", "01", " 1", "abc"}) {
        FakePlan f;
        f.settings = {{"taskType", type}, {"taskMax", "5"}, {"taskRunTime", "1"}, {"taskRunWhile", "1"}};
        EXPECT_EQ(f.tick(0, kOverdueNames, kOverdueUptimes), Log{}) << "[" << type << "]";
    }
}

// Three of five are active, the plan has not started and two instances are overdue, yet the status
// text is the only effect.
TEST(RunPlanTick, CommandModeOnlyShowsTheActiveCount) {
    FakePlan f;
    f.settings = {{"taskType", "0"}, {"taskMax", "5"}, {"taskRunTime", "1"}, {"taskRunWhile", "1"}};
    EXPECT_EQ(f.tick(3, kOverdueNames, kOverdueUptimes), (Log{"status:任务计划：无  已开机3个"}));
}

TEST(RunPlanTick, TimedModeWithoutARunTimeOnlyShowsTheError) {
    // "0.01" minutes is 0.6 s, truncated to 0; twenty digits are beyond any
    // number of seconds.
    for (const char* runTime : {"", "0", "-5", "abc", "0.01", "-0.5", "-99999999999999999999"}) {
        FakePlan f;
        f.settings = {{"taskType", "1"}, {"taskMax", "5"}, {"taskRunTime", runTime}, {"taskRunWhile", "1"}};
        EXPECT_EQ(f.tick(0, kOverdueNames, kOverdueUptimes), (Log{"status:任务计划：定时模式 错误：请先配置运行时长"}))
            << runTime;
        EXPECT_EQ(f.task.count("index"), 0u);
    }
}

struct DispatchCase {
    const char* what;
    const char* type;
    const char* taskMax;
    const char* index;  // nullptr: no "index" in the task file
    const char* runWhile;
    std::vector<std::string> plan;
    std::set<std::string> running;
    // An entry may start only while this is below taskMax, so 2 of 2 and 7 of 2 both leave the log
    // with the status alone.
    int active;
    Log expected;
};

const std::vector<std::string> kThree{"p1", "p2", "p3"};
// Four entries give percentages other than thirds: index 5 of 4 shows 125%, since progress past
// the end is not capped.
const std::vector<std::string> kFour{"p1", "p2", "p3", "p4"};

// An entry that is already running still uses up the tick: with index 2 and p3 running, index 3 is
// written and nothing is queued. A finished plan starts over only in timed mode with taskRunWhile
// exactly "1"; the write is then index 1, not 4. An empty plan shows 0% even with a stale index of
// 4, so its size must not be used as a divisor.
TEST(RunPlanTick, DispatchesAtMostOneEntry) {
    // Timed cases run 30 minutes and have no running list, so nothing is closed.
    const DispatchCase cases[] = {
        {"timed, first entry", "1", "2", nullptr, "0", kThree, {}, 1,
         {"status:任务计划：定时模式（30分钟）  已开机1个，限制2个，进度:0%", "write:index=1", "queue:p1"}},
        {"timed, next entry", "1", "2", "1", "0", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制2个，进度:33%", "write:index=2", "queue:p2"}},
        {"timed, limit reached", "1", "2", "1", "1", kThree, {}, 2,
         {"status:任务计划：定时模式（30分钟）  已开机2个，限制2个，进度:33%"}},
        {"timed, above the limit", "1", "2", "1", "1", kThree, {}, 7,
         {"status:任务计划：定时模式（30分钟）  已开机7个，限制2个，进度:33%"}},
        {"timed, no taskMax", "1", "", "0", "1", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制0个，进度:0%"}},
        {"timed, taskMax truncated", "1", "2.9", "0", "0", kThree, {}, 2,
         {"status:任务计划：定时模式（30分钟）  已开机2个，限制2个，进度:0%"}},
        {"timed, done, looping", "1", "5", "3", "1", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:100%", "write:index=1", "queue:p1"}},
        {"timed, done, looping, first running", "1", "5", "3", "1", kThree, {"p1"}, 1,
         {"status:任务计划：定时模式（30分钟）  已开机1个，限制5个，进度:100%", "write:index=1"}},
        {"timed, done, not looping", "1", "5", "3", "0", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:100%"}},
        {"timed, loop only on 1", "1", "5", "3", "2", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:100%"}},
        {"timed, past the end, looping", "1", "5", "9", "1", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:300%", "write:index=1", "queue:p1"}},
        {"timed, next running", "1", "5", "2", "0", kThree, {"p3"}, 1,
         {"status:任务计划：定时模式（30分钟）  已开机1个，限制5个，进度:66%", "write:index=3"}},
        {"timed, negative index", "1", "5", "-2", "0", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:0%", "write:index=1", "queue:p1"}},
        {"timed, index not a number", "1", "5", "abc", "0", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:0%", "write:index=1", "queue:p1"}},
        {"timed, index truncated", "1", "5", "1.9", "0", kThree, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:33%", "write:index=2", "queue:p2"}},
        {"timed, empty plan", "1", "5", "0", "1", {}, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:0%"}},
        {"timed, empty plan, stale index", "1", "5", "4", "1", {}, {}, 0,
         {"status:任务计划：定时模式（30分钟）  已开机0个，限制5个，进度:0%"}},
        {"interrupt, first entry", "3", "2", nullptr, "1", kThree, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制2个，进度:0%", "write:index=1", "queue:p1"}},
        {"interrupt, next running", "3", "2", "1", "1", kThree, {"p2"}, 1,
         {"status:任务计划：中断模式  已开机1个，限制2个，进度:33%", "write:index=2"}},
        {"interrupt, limit reached", "3", "2", "1", "1", kThree, {}, 2,
         {"status:任务计划：中断模式  已开机2个，限制2个，进度:33%"}},
        {"interrupt, no taskMax", "3", "", "1", "1", kThree, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制0个，进度:33%"}},
        {"interrupt never restarts", "3", "5", "3", "1", kThree, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制5个，进度:100%"}},
        {"interrupt, past the end", "3", "5", "5", "1", kFour, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制5个，进度:125%"}},
        {"interrupt, negative index", "3", "5", "-1", "1", kFour, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制5个，进度:0%", "write:index=1", "queue:p1"}},
        {"interrupt, empty plan", "3", "5", "0", "1", {}, {}, 0,
         {"status:任务计划：中断模式  已开机0个，限制5个，进度:0%"}},
    };
    for (const auto& c : cases) {
        FakePlan f;
        // The run time is set for interrupt cases too; their expected status shows that it plays
        // no part there.
        f.settings = {{"taskType", c.type}, {"taskRunTime", "30"}, {"taskRunWhile", c.runWhile}};
        // taskMax is a real string in every row, so its first character tells whether it is empty.
        // The index may be a null pointer and is tested as one.
        if (*c.taskMax) f.settings["taskMax"] = c.taskMax;
        if (c.index) f.task["index"] = c.index;
        f.plan = c.plan;
        f.running = c.running;
        EXPECT_EQ(f.tick(c.active), c.expected) << c.what;
    }
}

// The order matters if a run stops between the two steps: with the boot first, the old index would
// still be stored and the next tick could queue the same entry again.
TEST(RunPlanTick, IndexIsWrittenBeforeTheBootIsQueued) {
    for (const char* type : {"1", "3"}) {
        FakePlan f;
        f.settings = {{"taskType", type}, {"taskMax", "5"}, {"taskRunTime", "30"}};
        f.task["index"] = "1";
        RunPlanSources s = f.sources();
        std::string indexWhenQueued;
        // This replaces the logging callback and reads the task file at the moment of the boot. If
        // nothing is queued the string stays empty, so a missing boot fails the test as well.
        s.queueBoot = [&](const std::string&) { indexWhenQueued = f.task["index"]; };
        tickRunPlan(s, 0, {}, {});
        EXPECT_EQ(indexWhenQueued, "2") << type;
    }
}

// The plan is done and both instances are a day old with a run time of 1 minute, a state in which
// timed mode would close them both.
TEST(RunPlanTick, InterruptModeNeverCloses) {
    FakePlan f;
    f.settings = {{"taskType", "3"}, {"taskMax", "5"}, {"taskRunTime", "1"}};
    f.task["index"] = "3";
    EXPECT_EQ(f.tick(2, kOverdueNames, kOverdueUptimes), (Log{"status:任务计划：中断模式  已开机2个，限制5个，进度:100%"}));
}

struct CloseCase {
    const char* what;
    const char* runTime;
    int active;
    std::vector<std::string> names;
    // Kept apart from the names so that the two lengths can differ. Only positions present in both
    // lists count: three names with two uptimes can close two instances at most.
    std::vector<int> uptimes;
    Log expected;
};

// An instance is closed only when its uptime is above the run time: at 1 minute, 60 s stays and 61
// s goes. The status is made from the truncated seconds, so 0.12 minutes becomes 7 s and prints as
// 0.11. The huge run time is held at 150000000000000000 minutes, which is 9000000000000000000 s
// and still fits a long long.
TEST(RunPlanTick, TimedModeClosesInstancesThatRanTooLong) {
    // The plan is done and does not loop unless a case has room and dispatches.
    const CloseCase cases[] = {
        {"only longer than the run time", "1", 5, {"p1", "p2", "p3"}, {59, 60, 61},
         {"status:任务计划：定时模式（1分钟）  已开机5个，限制5个，进度:100%", "close:p3"}},
        {"instances not in the plan too, in order", "1", 5, {"loose", "p1", "other"}, {3600, 10, 61},
         {"status:任务计划：定时模式（1分钟）  已开机5个，限制5个，进度:100%", "close:loose", "close:other"}},
        {"fraction of a minute", "0.5", 5, {"p1", "p2"}, {30, 31},
         {"status:任务计划：定时模式（0.5分钟）  已开机5个，限制5个，进度:100%", "close:p2"}},
        // 0.12 minutes is 7.2 s, run for 7 whole seconds.
        {"seconds truncated", "0.12", 5, {"p1", "p2"}, {7, 8},
         {"status:任务计划：定时模式（0.11分钟）  已开机5个，限制5个，进度:100%", "close:p2"}},
        {"more names than uptimes", "1", 5, {"p1", "p2", "p3"}, {100, 100},
         {"status:任务计划：定时模式（1分钟）  已开机5个，限制5个，进度:100%", "close:p1", "close:p2"}},
        {"more uptimes than names", "1", 5, {"p1"}, {100, 100, 100},
         {"status:任务计划：定时模式（1分钟）  已开机5个，限制5个，进度:100%", "close:p1"}},
        {"after a dispatch", "1.5", 0, {"p9"}, {91},
         {"status:任务计划：定时模式（1.5分钟）  已开机0个，限制5个，进度:100%", "write:index=1", "queue:p1", "close:p9"}},
        {"run time beyond any uptime", "99999999999999999999999999999", 5, {"p1"}, {INT_MAX},
         {"status:任务计划：定时模式（150000000000000000分钟）  已开机5个，限制5个，进度:100%"}},
    };
    for (const auto& c : cases) {
        FakePlan f;
        // Looping is on only where there is room below the limit of 5, which is the "after a
        // dispatch" row. There index 3 of 3 wraps to 1, and p1 is queued before p9 is closed.
        f.settings = {{"taskType", "1"}, {"taskMax", "5"}, {"taskRunTime", c.runTime},
                      {"taskRunWhile", c.active < 5 ? "1" : "0"}};
        f.task["index"] = "3";
        EXPECT_EQ(f.tick(c.active, c.names, c.uptimes), c.expected) << c.what;
    }
}

struct ClosingTick {
    long long atMs;
    std::vector<std::string> names;
    std::vector<int> uptimes;
    Log closes;
};

// Every Nox instance counts as running, so one that was told to quit stays
// overdue for a while (or for good, when the quit does nothing).
TEST(RunPlanTick, TimedModeClosesAnInstanceOncePerCloseLimit) {
    constexpr long long kLimitMs = 30000;
    const struct {
        const char* what;
        std::vector<ClosingTick> ticks;
    } cases[] = {
        {"still listed as running",
         {{0, {"Nox"}, {100}, {"close:Nox"}},
          {1000, {"Nox"}, {101}, {}},
          {29999, {"Nox"}, {130}, {}},
          {30000, {"Nox"}, {130}, {"close:Nox"}},
          {31000, {"Nox"}, {131}, {}}}},
        {"found stopped, then running too long again",
         {{0, {"a"}, {100}, {"close:a"}}, {1000, {}, {}, {}}, {2000, {"a"}, {100}, {"close:a"}}}},
        {"started anew: its uptime went down",
         {{0, {"a"}, {100}, {"close:a"}}, {1000, {"a"}, {61}, {"close:a"}}, {2000, {"a"}, {62}, {}}}},
        {"back under the run time, then over it again",
         {{0, {"a"}, {100}, {"close:a"}}, {1000, {"a"}, {5}, {}}, {2000, {"a"}, {61}, {"close:a"}}}},
        {"each instance its own limit",
         {{0, {"a", "b"}, {61, 10}, {"close:a"}},
          {10000, {"a", "b"}, {71, 61}, {"close:b"}},
          {30000, {"a", "b"}, {91, 81}, {"close:a"}},
          {40000, {"a", "b"}, {101, 91}, {"close:b"}}}},
    };
    for (const auto& c : cases) {
        FakePlan f;
        f.settings = {{"taskType", "1"}, {"taskMax", "0"}, {"taskRunTime", "1"}};
        long long nowMs = 0;
        RunPlanSources s = f.sources();
        s.timedCloses = std::make_shared<TimedCloses>(kLimitMs);
        s.clockMs = [&nowMs] { return nowMs; };
        for (const ClosingTick& tick : c.ticks) {
            f.log.clear();
            nowMs = tick.atMs;
            tickRunPlan(s, 0, tick.names, tick.uptimes);
            Log closes;
            for (const std::string& entry : f.log)
                if (entry.rfind("close:", 0) == 0) closes.push_back(entry);
            EXPECT_EQ(closes, tick.closes) << c.what << " at " << tick.atMs << " ms";
        }
    }
}

// A callback that is not set must be skipped without stopping the steps after it.
TEST(RunPlanTick, MissingSourcesSkipTheirEffects) {
    // With no callbacks set there is no log to compare; the test can fail here only by an
    // exception or a crash.
    tickRunPlan(RunPlanSources{}, 0, kOverdueNames, kOverdueUptimes);
    for (const char* type : {"0", "1", "3"}) {
        // Without the task file the plan starts at its first entry; without
        // the running check the entry is queued.
        FakePlan f;
        f.settings = {{"taskType", type}, {"taskMax", "5"}, {"taskRunTime", "1"}};
        RunPlanSources s = f.sources();
        s.readTaskSetting = nullptr;
        s.writeTaskSetting = nullptr;
        s.isInstanceRunning = nullptr;
        s.showStatus = nullptr;
        tickRunPlan(s, 0, kOverdueNames, kOverdueUptimes);
        // Type 0 has nothing left to do once the status callback is gone. Type 1 queues p1 and
        // then closes it too, because its uptime in the list is over the limit. No write appears,
        // since the task file callbacks were removed.
        const Log expected = std::string(type) == "0"   ? Log{}
                             : std::string(type) == "1" ? Log{"queue:p1", "close:p1", "close:loose"}
                                                        : Log{"queue:p1"};
        EXPECT_EQ(f.log, expected) << type;

        // Nothing to queue, close or show with: no effect, no crash.
        RunPlanSources bare;
        // These copied callbacks still read f, which lives until the end of this loop pass.
        bare.readSetting = s.readSetting;
        bare.planNames = s.planNames;
        tickRunPlan(bare, 0, kOverdueNames, kOverdueUptimes);
    }
}

// Cutting instead of rounding keeps 3599 s at 59.98 rather than 60. The decimals need a leading
// zero (3 s is 0.05) but lose a trailing one (6 s is 0.1). The sign must be handled apart from the
// whole minutes: -7 s has 0 of them and still prints as -0.11.
TEST(MinutesText, WholeMinutesOrAtMostTwoDecimalsTruncated) {
    const struct {
        long long seconds;
        const char* expected;
    } cases[] = {
        {1800, "30"}, {60, "1"},      {0, "0"},        {90, "1.5"},     {7, "0.11"},    {1, "0.01"},
        {3, "0.05"},  {6, "0.1"},     {59, "0.98"},    {61, "1.01"},    {3599, "59.98"}, {86400, "1440"},
        {-90, "-1.5"}, {-7, "-0.11"}, {-120, "-2"},
    };
    for (const auto& c : cases) EXPECT_EQ(minutesText(c.seconds), c.expected) << c.seconds;
}

}  // namespace
