// Window queries over the desktop: the emulator windows of an instance and the
// child windows of a window. Texts are GBK. Safe from any thread: each scratch
// list serves one enumeration at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/other_windows.h"

struct WindowRecord {
    platform::WindowHandle windowHandle = 0;
    unsigned processId = 0;
    unsigned threadId = 0;
    std::string className;    // at most 254 bytes
    std::string windowTitle;  // at most 254 bytes
};

struct WindowBounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// Handle of the first visible top-level window that passes every given test
// (module name and class exact, title part as a substring); -1 when none or
// when nothing is given. Only a class: FindWindowEx, hidden windows included.
platform::WindowHandle findTopWindow(const std::string& exeName = {}, const std::string& className = {},
                                     const std::string& titlePart = {});
// The match on records already listed; moduleName gives a process's file name.
platform::WindowHandle matchTopWindow(const std::vector<WindowRecord>& records, const std::string& exeName,
                                      const std::string& className, const std::string& titlePart,
                                      const std::function<std::string(unsigned)>& moduleName);

int listVisibleWindows(std::vector<WindowRecord>& records);
std::string getProcessModuleName(unsigned processId);
unsigned getWindowProcessId(platform::WindowHandle window);

// Every descendant of parent; with a class filter only those whose class equals
// it without regard to case. A filter of blanks is no filter.
int listChildWindows(platform::WindowHandle parent, std::vector<platform::WindowHandle>& list,
                     const std::string& classFilter = {});
bool childMatchesFilter(const std::string& className, const std::string& classFilter);

std::string getWindowClassName(platform::WindowHandle window);
std::string getWindowTitle(platform::WindowHandle window);
WindowBounds getWindowBounds(platform::WindowHandle window);

// Empties both scratch lists (at exit).
void clearWindowScanLists();
