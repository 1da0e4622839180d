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

// The adb port and 0-based index of every ticked row, in list order; both
// lists are emptied first. Returns how many rows are ticked.
int collectCheckedPorts(const InstanceList& list, std::vector<std::string>& ports, std::vector<int>& rows);

// The third part of the text after the first "ActivityRecord{" up to the next
// "}", split at every single " " (empty parts count); none with fewer than
// three parts.
std::optional<std::string> focusedComponentWord(const std::string& answer);

// name TAB title TAB component CR LF.
std::string packageLine(const std::string& name, const std::string& title, const std::string& component);

// The text box's lines: the ticked rows read once, then each asked in turn
// (ask gets its port and returns the device's answer); an answering row's
// name and title are read again by its index after its answer.
std::string packageReport(const InstanceList& list, const std::function<std::string(const std::string& port)>& ask);
