// Hidden command lines, and command lines through the command interpreter whose
// standard output is captured in a temporary file. Safe from any thread: every
// capture has a file of its own.
#pragma once

#include <string>

#include "platform/tool_limits.h"

namespace platform {

// Starts a program command line with a hidden window in workingFolder ("" keeps
// the process's own current folder, which is never changed). With wait it
// returns once the process has ended, without wait at once. Waited or not, a
// process still running after limitMs is ended together with every process it
// started. False when the process cannot start, or when a waited run had to be
// ended.
bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait,
               int limitMs = commandLimitMs());

// "cmd /c " + command + the temporary path, the path quoted when it holds a blank
// or a character the interpreter treats specially. command ends with its
// redirection, e.g. "MEmuManage.exe list vms>". When the text after "cmd /c "
// holds a double quote it is enclosed in one more pair, because the interpreter
// drops the first and the last quote of such a text.
std::string captureCommandLine(const std::string& command, const std::string& tempPath);

// Runs captureCommandLine(command, a fresh temporary file) hidden, waits for its
// end and returns the file's bytes unchanged ("" when there are none, and when
// the run passed limitMs). The file is removed once read.
std::string runCommandCapture(const std::string& command, const std::string& workingFolder = {},
                              int limitMs = commandLimitMs());

}  // namespace platform
