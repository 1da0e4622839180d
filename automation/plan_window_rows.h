// What the window "运行计划" shows, apart from the window: its rows, copied
// from the instance list once when it opens, and the texts it puts up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/instance_list.h"

// The window list's columns.
enum PlanWindowColumn : int {
    kPlanColumnNumber = 0,
    kPlanColumnName = 1,
    kPlanColumnTitle = 2,
    kPlanColumnPort = 3,
    kPlanColumnMark = 4,
    kPlanColumnCount = 5,
};

struct PlanWindowRow {
    std::string cells[kPlanColumnCount];
};

// Marks of the plan column.
inline constexpr const char* kPlanMarkListed = "已列入";
inline constexpr const char* kPlanMarkAdded = "已记录";
inline constexpr const char* kPlanMarkRemoved = "已去除";

// One row per instance, running or not, in list order, numbered from 1;
// "已列入" where readTaskValue(name) is exactly "1".
std::vector<PlanWindowRow> planWindowRows(const std::vector<InstanceRow>& instances,
                                          const std::function<std::string(const std::string&)>& readTaskValue);

// The label under the list: the task file's "index" as stored.
std::string planIndexText(const std::string& index);

// The select-all button toggles between its two captions.
struct SelectAllStep {
    const char* nextCaption;
    bool tick;  // every row ticked (true) or cleared
};
SelectAllStep selectAllStep(const std::string& caption);
