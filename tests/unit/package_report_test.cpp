// The package viewer's lines: which rows are asked, in what order, and what
// each answer gives.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/package_report.h"

namespace {

// Words are separated by single spaces, so a space before the brace gives an empty third word, and
// a double space makes the second word empty and "u0" the third. An empty word differs from
// nullopt, which means there is no third word or no closed record. Only the first record counts:
// "a b c" gives "c" and the second record is ignored.
TEST(FocusedComponentWord, ThirdWordInsideTheFirstRecord) {
    const struct {
        std::string answer;
        std::optional<std::string> word;
    } cases[] = {
        {"  mFocusedActivity: ActivityRecord{41e2 u0 pkg.one/.Main t7}\r\n", "pkg.one/.Main"},
        {"ActivityRecord{41e2 u0 pkg.one/.Main}", "pkg.one/.Main"},
        {"ActivityRecord{41e2 u0}", std::nullopt},
        {"ActivityRecord{41e2 u0 }", ""},
        {"ActivityRecord{41e2  u0 x}", "u0"},
        {"ActivityRecord{a b c} ActivityRecord{d e f}", "c"},
        {"ActivityRecord{41e2 u0 pkg.one/.Main t7", std::nullopt},
        {"mFocusedActivity: null", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(focusedComponentWord(c.answer), c.word) << c.answer;
}

// Wraps a component as the third word of a record, with a fourth word after it as in a full
// answer.
std::string answerFor(const std::string& component) {
    return "  mFocusedActivity: ActivityRecord{41e2 u0 " + component + " t7}\r\n";
}

class PackageReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        add("MEmu", "逍遥多开0", "21503", true);
        add("MEmu_1", "memubox1", "21513", true);
        add("MEmu_2", "逍遥多开2", "21523", false);
        add("MEmu_3", "memubox3", "21533", true);
    }

    void add(const std::string& name, const std::string& title, const std::string& port, bool checked) {
        std::array<std::string, kColumnCount> cells;
        cells[kColumnName] = name;
        cells[kColumnTitle] = title;
        cells[kColumnAdbPort] = port;
        // appendRow returns the index of the new row, which is the one to tick.
        list.setChecked(list.appendRow(cells), checked);
    }

    // Notes each port in the order asked. A port without an entry in answers gives an empty text,
    // which plays the silent device.
    std::string report() {
        return packageReport(list, [this](const std::string& port) {
            asked.push_back(port);
            return answers[port];
        });
    }

    InstanceList list;
    std::map<std::string, std::string> answers;
    std::vector<std::string> asked;
};

// Port 21513 is asked but silent, so it gives no line. Port 21523 has an answer ready but its row
// is not ticked, so it is never asked.
TEST_F(PackageReportTest, TickedRowsInListOrderSilentOnesLeftOut) {
    answers = {{"21503", answerFor("pkg.one/.Main")},
               {"21523", answerFor("com.unticked/.A")},
               {"21533", answerFor("com.three/.Home")}};
    EXPECT_EQ(report(), "MEmu\t逍遥多开0\tpkg.one/.Main\r\nMEmu_3\tmemubox3\tcom.three/.Home\r\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"21503", "21513", "21533"}));
}

// The first answer has no third word. Its row is skipped and the report goes on with the next
// ones.
TEST_F(PackageReportTest, AnAnswerOfTwoWordsGivesNoLineTheOthersStill) {
    answers = {{"21503", "mFocusedActivity: ActivityRecord{41e2 u0}"},
               {"21513", answerFor("pkg.two/.Main")},
               {"21533", answerFor("pkg.three/.Main")}};
    EXPECT_EQ(report(), "MEmu_1\tmemubox1\tpkg.two/.Main\r\nMEmu_3\tmemubox3\tpkg.three/.Main\r\n");
}

TEST_F(PackageReportTest, NoTickedRowAsksNobody) {
    for (int row = 0; row < list.rowCount(); ++row) list.setChecked(row, false);
    EXPECT_EQ(report(), "");
    EXPECT_TRUE(asked.empty());
}

// Everything of a row is read once, with its port: a tick taken away, a
// title changed or a row removed while an earlier device answers changes no
// line, and no line carries another instance's name.
TEST_F(PackageReportTest, EachLineNamesTheRowItsPortCameFrom) {
    const std::string lines = packageReport(list, [this](const std::string& port) {
        if (port == "21503") {
            list.setChecked(3, false);
            list.setCell(0, kColumnTitle, "新备注");
            list.deleteRow(1);  // MEmu_1 goes; MEmu_2 takes its place
        }
        asked.push_back(port);
        return answerFor("p/" + port);
    });
    EXPECT_EQ(lines, "MEmu\t逍遥多开0\tp/21503\r\nMEmu_1\tmemubox1\tp/21513\r\nMEmu_3\tmemubox3\tp/21533\r\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"21503", "21513", "21533"}));
}

TEST_F(PackageReportTest, CollectCheckedPortsEmptiesItsListFirst) {
    std::vector<CheckedRow> rows = {{"stale", "x", "y", 9}};
    EXPECT_EQ(collectCheckedPorts(list, rows), 3);
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> expected[] = {{"21503", "MEmu", "逍遥多开0"}, {"21513", "MEmu_1", "memubox1"},
                                                 {"21533", "MEmu_3", "memubox3"}};
    const int indexes[] = {0, 1, 3};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{rows[i].port, rows[i].name, rows[i].title}), expected[i]);
        EXPECT_EQ(rows[i].row, indexes[i]);
    }
}

}  // namespace
