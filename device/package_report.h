// What the package viewer works out without its window: which rows it asks,
// what it asks them, and the line each answer gives. GBK texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/instance_list.h"

// The device command; the filter runs on the host, in the command interpreter.
inline constexpr const char* kFocusedActivityCommand = "shell dumpsys activity | findstr mFocusedActivity";

// A ticked row as the query found it.
struct CheckedRow {
    std::string port;
    std::string name;
    std::string title;
    int row = 0;  // 0-based, in the list as it was then
};

// Every ticked row, in list order, read at one moment; rows is emptied first.
// Returns how many rows are ticked.
int collectCheckedPorts(const InstanceList& list, std::vector<CheckedRow>& rows);

// The third part of the text after the first "ActivityRecord{" up to the next
// "}", split at every single " " (empty parts count); none with fewer than
// three parts.
std::optional<std::string> focusedComponentWord(const std::string& answer);

// name TAB title TAB component CR LF.
std::string packageLine(const std::string& name, const std::string& title, const std::string& component);

// The text box's lines: the ticked rows read once, then each asked in turn
// (ask gets its port and returns the device's answer). A line names the row
// with the name and title read with its port, so a row removed or moved
// meanwhile never lends its place to another instance.
std::string packageReport(const InstanceList& list, const std::function<std::string(const std::string& port)>& ask);
