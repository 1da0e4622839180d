#include "automation/adb_batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One event per step, in the order the runner took them.
struct Recorder {
    std::vector<std::string> events;

    BatchRunnerSteps steps() {
        return {
            [this](const std::string& text) { events.push_back("status " + text); },
            [this] { events.push_back("attach"); },
            [this](const std::string& line) { events.push_back("line " + line); },
        };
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
    runBatchLines(lines, {[&](const std::string& text) { shown.push_back(text); }, [] {}, [](const std::string&) {}});
    ASSERT_EQ(shown.size(), 102u);
    EXPECT_EQ(shown[29], "28%");  // line 29 of 100
    EXPECT_EQ(shown[100], "100%");
}

TEST(BatchScriptFiles, UnderTheProgramFolder) {
    EXPECT_EQ(batchScriptFolder("C:\\my tools"), "C:\\my tools\\adbscript");
    EXPECT_EQ(batchScriptPath("C:\\my tools", "日常"), "C:\\my tools\\adbscript\\日常.txt");
}

}  // namespace
