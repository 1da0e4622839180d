/*
 * Checks how progress becomes a whole percentage.
 */
#include "automation/progress.h"

#include <gtest/gtest.h>

namespace {

// The fraction is cut, not rounded: 29 of 50 gives 57. Values above 100 stay, and a zero total
// gives 0.
TEST(ProgressPercent, DivisionFirstInDoublePrecision) {
    struct Case {
        long long done, total, percent;
    } cases[] = {
        {1, 4, 25}, {2, 4, 50}, {3, 4, 75}, {4, 4, 100}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100},
        {29, 100, 28},  // 0.29 * 100 is just below 29
        {29, 50, 57},   {0, 5, 0},   {5, 4, 125}, {3, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(progressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

}  // namespace
