/*
 * Checks the texts behind the plan window: its rows, the line with the run index and the
 * select-all button. The rows are built from the main list's instances plus a lookup by name into
 * the task file, which a map replaces here. The other two functions depend on their argument
 * alone.
 */
#include "automation/plan_window_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fills a main-list row with a number and a mark that must not reach the window, so a plain copy
// of either would show up in the comparison.
InstanceRow instance(const std::string& name, const std::string& title, const std::string& state,
                     const std::string& port) {
    InstanceRow row;
    row.cells[kColumnRowNumber] = "9";  // the main list's number is not the window's
    row.cells[kColumnName] = name;
    row.cells[kColumnTitle] = title;
    row.cells[kColumnRunState] = state;
    row.cells[kColumnAdbPort] = port;
    row.cells[kColumnPlanMark] = "√";  // the main list's mark may be stale; the task file decides
    return row;
}

TEST(PlanWindowRows, CopiesEveryInstanceInOrderWithTheTaskFileMark) {
    // Only exactly "1" counts as bound: the monitor and the tick read it the same way.
    const std::map<std::string, std::string> taskFile = {
        {"MEmu", "1"}, {"MEmu_1", "0"}, {"MEmu_3", " 1"}, {"MEmu_4", "11"}, {"MEmu_5", "1 "},
    };
    const std::vector<InstanceRow> instances = {
        instance("MEmu", "首个", "开机中", "21503"), instance("MEmu_1", "", "", "21513"),
        instance("MEmu_2", "无键", "开机中", "21523"), instance("MEmu_3", "", "", "21533"),
        instance("MEmu_4", "", "", "21543"),         instance("MEmu_5", "", "", "21553"),
    };
    std::vector<std::string> asked;
    // The lookup returns an empty text for a missing key, as for MEmu_2, and that counts as not
    // bound. It also records the names, to show one question per instance in list order.
    const auto rows = planWindowRows(instances, [&](const std::string& name) {
        asked.push_back(name);
        const auto found = taskFile.find(name);
        return found == taskFile.end() ? std::string() : found->second;
    });

    const std::vector<std::vector<std::string>> expected = {
        {"1", "MEmu", "首个", "21503", "已列入"}, {"2", "MEmu_1", "", "21513", ""},
        {"3", "MEmu_2", "无键", "21523", ""},     {"4", "MEmu_3", "", "21533", ""},
        {"5", "MEmu_4", "", "21543", ""},         {"6", "MEmu_5", "", "21553", ""},
    };
    // Stops the case on a wrong row count, since the loop below indexes both vectors without a
    // check.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int column = 0; column < kPlanColumnCount; ++column)
            EXPECT_EQ(rows[i].cells[column], expected[i][column]) << "row " << i << " column " << column;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"MEmu", "MEmu_1", "MEmu_2", "MEmu_3", "MEmu_4", "MEmu_5"}));
}

// The stored text is appended without being parsed, so even "-3x" appears as it is.
TEST(PlanIndexText, ShowsTheIndexAsStored) {
    EXPECT_EQ(planIndexText(""), "当前运行排序：");  // no "index" key yet
    EXPECT_EQ(planIndexText("0"), "当前运行排序：0");
    EXPECT_EQ(planIndexText("-3x"), "当前运行排序：-3x");
}

// The caption is the only state: "全选" ticks the rows and turns into "反选", which clears them and
// turns back.
TEST(SelectAllStep, AlternatesBetweenTheTwoCaptions) {
    struct Case {
        const char* caption;
        const char* next;
        bool tick;
    } cases[] = {
        {"全选", "反选", true},
        {"反选", "全选", false},
        {"", "全选", false},  // anything but "全选" clears
    };
    for (const Case& c : cases) {
        const SelectAllStep step = selectAllStep(c.caption);
        EXPECT_STREQ(step.nextCaption, c.next) << c.caption;
        EXPECT_EQ(step.tick, c.tick) << c.caption;
    }
}

}  // namespace
