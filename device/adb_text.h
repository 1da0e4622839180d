// The texts of the device controller that need no tool run: what a command
// line is made of, and what is read out of the tools' answers. GBK bytes,
// byte-exact searches.
#pragma once

#include <string>
#include <vector>

#include "core/text_utils.h"  // isDecimalText

// Every "shell " removed (case-sensitive, anywhere): the LDPlayer console tool
// takes the device command without it.
std::string removeShellWords(const std::string& command);

// A device address may be a host, a host:port or a serial; anything that the
// command interpreter could read as more than one word of ours is refused.
bool isPlainAddress(const std::string& text);

// text as one double-quoted argument; "" when it holds a double quote, which
// no quoting can carry through the command interpreter intact.
std::string quotedArgument(const std::string& text);

// The component of "ActivityRecord{ID USER COMPONENT TASK}": the third
// blank-separated word between the markers, "" when there is none.
std::string focusedComponentFrom(const std::string& dumpsysOutput);

// The text between the first "cmp=" and the "}" after it, untrimmed.
std::string componentFromActivities(const std::string& dumpsysOutput);

// Serials of the lines "SERIAL<TAB>device" of an adb devices answer.
int parseDeviceSerials(const std::string& devicesOutput, std::vector<std::string>& serials);

// "package/activity" of an aapt dump badging answer; "/" when it says nothing.
std::string apkComponentFrom(const std::string& badging);
