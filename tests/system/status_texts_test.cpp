// The status texts on their way from other threads to the UI thread, and a
// run-plan tick that was under way when the user chose another plan mode.
#include "shell/status_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "automation/run_plan.h"

namespace {

using Shown = std::vector<std::pair<int, std::string>>;

TEST(StatusTexts, EachPaneShowsItsLastText) {
    PendingStatusTexts pending;
    int modeReads = 0;
    const auto mode = [&modeReads] {
        ++modeReads;
        return std::string("1");
    };
    EXPECT_TRUE(pending.put(0, " 映射地址：未开启")) << "the first text asks the UI thread to come";
    EXPECT_FALSE(pending.put(1, "任务计划：无  已开机0个", "0"));
    EXPECT_FALSE(pending.put(0, " 映射地址：关闭"));
    EXPECT_FALSE(pending.put(1, "任务计划：定时模式 错误：请先配置运行时长", "1"));
    EXPECT_EQ(pending.take(mode), (Shown{{0, " 映射地址：关闭"}, {1, "任务计划：定时模式 错误：请先配置运行时长"}}));
    EXPECT_EQ(modeReads, 1);
    EXPECT_TRUE(pending.take(mode).empty());
    EXPECT_TRUE(pending.put(0, "x")) << "taken: the next text asks again";
    EXPECT_EQ(pending.take(mode), (Shown{{0, "x"}}));
    EXPECT_EQ(modeReads, 1) << "a text for every mode reads no mode";
}

// The UI thread could not be asked (its queue full, say): nothing may stay
// waiting for an ask that will never come.
TEST(StatusTexts, AFailedAskIsMadeAgainByTheNextText) {
    PendingStatusTexts pending;
    ASSERT_TRUE(pending.put(0, " 映射地址：关闭"));
    pending.postFailed();
    EXPECT_TRUE(pending.put(1, "任务计划：无  已开机0个")) << "the next text asks again";
    EXPECT_FALSE(pending.put(1, "任务计划：无  已开机1个"));
    EXPECT_EQ(pending.take({}), (Shown{{0, " 映射地址：关闭"}, {1, "任务计划：无  已开机1个"}}))
        << "the texts of the failed ask are shown too";
}

// The tick reads "taskType" first; the user picks a mode from the menu (on
// the UI thread) while it reads the rest; the UI thread then takes its text.
TEST(StatusTexts, ATickTextForAModeNoLongerChosenIsDropped) {
    const std::string timedText = "任务计划：定时模式（1分钟）  已开机0个，限制0个，进度:0%";
    const std::string before = "任务计划：定时模式（1分钟）  已开机1个，限制0个，进度:0%";
    const struct {
        const char* chosen;
        std::string pane;  // what the pane shows once the tick's text was taken
    } cases[] = {
        {"2", "任务计划：指令模式"},  // its handler shows the text itself
        {"3", before},              // the next tick's text comes within a second
        {"0", before},
        {"1", timedText},           // the same mode chosen again
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> settings = {{"taskType", "1"}, {"taskMax", "0"}, {"taskRunTime", "1"}};
        std::map<int, std::string> panes = {{1, before}};
        PendingStatusTexts pending;
        RunPlanSources sources;
        sources.readSetting = [&](const std::string& key) { return settings[key]; };
        sources.readTaskSetting = [&](const std::string&) {
            settings["taskType"] = c.chosen;
            if (settings["taskType"] == "2") panes[1] = "任务计划：指令模式";
            return std::string();
        };
        sources.showStatus = [&](const std::string& text, const std::string& mode) { pending.put(1, text, mode); };
        tickRunPlan(sources, 0, {}, {});
        for (const auto& [pane, text] : pending.take([&] { return settings["taskType"]; })) panes[pane] = text;
        EXPECT_EQ(panes[1], c.pane) << "chosen " << c.chosen;
    }
}

}  // namespace
