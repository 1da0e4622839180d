/*
 * Prepares the run-plan window's rows and texts purely from the values passed in, without touching
 * any control.
 */
#include "automation/plan_window_rows.h"

std::vector<PlanWindowRow> planWindowRows(const std::vector<InstanceRow>& instances,
                                          const std::function<std::string(const std::string&)>& readTaskValue) {
    std::vector<PlanWindowRow> rows;
    rows.reserve(instances.size());
    for (const InstanceRow& instance : instances) {
        PlanWindowRow row;
        // The row is not in the vector yet, so the first one gets 0 + 1 = 1.
        row.cells[kPlanColumnNumber] = std::to_string(rows.size() + 1);
        row.cells[kPlanColumnName] = instance.name();
        row.cells[kPlanColumnTitle] = instance.cells[kColumnTitle];
        row.cells[kPlanColumnPort] = instance.cells[kColumnAdbPort];
        // For any other value the mark cell stays empty.
        if (readTaskValue(instance.name()) == "1") row.cells[kPlanColumnMark] = kPlanMarkListed;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string planIndexText(const std::string& index) {
    return "当前运行排序：" + index;
}

SelectAllStep selectAllStep(const std::string& caption) {
    // The caption is the only record of the toggle's state; anything but "全选" clears the ticks.
    if (caption == "全选") return {"反选", true};
    return {"全选", false};
}
