#include "automation/adb_batch_run.h"
#include "automation/script_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One event per step, in the order the runner took them.
struct Recorder {
    std::vector<std::string> events;
    int rowGoneAfter = -1;  // texts shown before the row goes; -1: it stays

    BatchRunnerSteps steps() {
        BatchRunnerSteps s;
        s.showStatus = [this](const std::string& text) {
            if (rowGoneAfter == 0) return false;
            if (rowGoneAfter > 0) --rowGoneAfter;
            events.push_back("status " + text);
            return true;
        };
        s.attach = [this] { events.push_back("attach"); };
        s.runLine = [this](const std::string& line) { events.push_back("line " + line); };
        return s;
    }
};

TEST(RunBatchLines, EachPercentageShowsBeforeItsLine) {
    struct Case {
        const char* script;
        std::vector<std::string> events;
    } cases[] = {
        {"a\r\nb\r\nc\r\nd",
         {"status 正在解析", "attach", "status 25%", "line a", "status 50%", "line b", "status 75%", "line c",
          "status 100%", "line d", "status 解析完成"}},
        {"a\r\nb\r\nc",
         {"status 正在解析", "attach", "status 33%", "line a", "status 66%", "line b", "status 100%", "line c",
          "status 解析完成"}},
        // A final CR LF leaves an empty last line, which still counts.
        {"x\r\n", {"status 正在解析", "attach", "status 50%", "line x", "status 100%", "line ", "status 解析完成"}},
        // Only CR LF splits.
        {"a\nb\rc", {"status 正在解析", "attach", "status 100%", "line a\nb\rc", "status 解析完成"}},
        // A missing or empty file: no line, the row still gets both texts.
        {"", {"status 正在解析", "attach", "status 解析完成"}},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        runBatchLines(*batchScriptLines(c.script), recorder.steps());
        EXPECT_EQ(recorder.events, c.events) << c.script;
    }
}

TEST(RunBatchLines, ProgressOfManyLinesIsTruncatedNotRounded) {
    std::vector<std::string> lines(100, "l");
    std::vector<std::string> shown;
    BatchRunnerSteps steps;
    steps.showStatus = [&](const std::string& text) {
        shown.push_back(text);
        return true;
    };
    steps.attach = [] {};
    steps.runLine = [](const std::string&) {};
    runBatchLines(lines, steps);
    ASSERT_EQ(shown.size(), 102u);
    EXPECT_EQ(shown[29], "28%");  // line 29 of 100
    EXPECT_EQ(shown[100], "100%");
}

TEST(RunBatchLines, ARowThatGoesEndsTheRunBeforeItsNextLine) {
    const struct {
        int rowGoneAfter;
        std::vector<std::string> events;
    } cases[] = {
        {0, {}},
        {1, {"status 正在解析", "attach"}},
        {2, {"status 正在解析", "attach", "status 50%", "line a"}},
        {3, {"status 正在解析", "attach", "status 50%", "line a", "status 100%", "line b"}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        recorder.rowGoneAfter = c.rowGoneAfter;
        runBatchLines(*batchScriptLines("a\r\nb"), recorder.steps());
        EXPECT_EQ(recorder.events, c.events) << c.rowGoneAfter;
    }
}

TEST(RunBatchLines, TheCallerNamesTheProgressAndTheEnd) {
    Recorder recorder;
    BatchRunnerSteps steps = recorder.steps();
    steps.progressPrefix = "脚本已执行";
    steps.doneText = "脚本执行完成";
    runBatchLines(*batchScriptLines("a\r\nb"), steps);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"status 正在解析", "attach", "status 脚本已执行50%", "line a",
                                                         "status 脚本已执行100%", "line b", "status 脚本执行完成"}));
}

TEST(ScriptFiles, UnderTheProgramFolder) {
    EXPECT_EQ(scriptFolder("C:\\my tools"), "C:\\my tools\\adbscript");
    EXPECT_EQ(scriptPath("C:\\my tools", "日常"), "C:\\my tools\\adbscript\\日常.txt");
}

}  // namespace
