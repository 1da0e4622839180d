// Hidden command lines, and command lines through the command interpreter whose
// standard output is captured in a temporary file. Safe from any thread: every
// capture has a file of its own.
#pragma once

#include <string>

namespace platform {

// Starts a program command line with a hidden window in workingFolder ("" keeps
// the process's own current folder, which is never changed). With wait it
// returns once the process has ended. False when the process cannot start.
bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait);

// "cmd /c " + command + the temporary path, the path quoted when it holds a blank
// or a character the interpreter treats specially. command ends with its
// redirection, e.g. "MEmuManage.exe list vms>". When the text after "cmd /c "
// holds a double quote it is enclosed in one more pair, because the interpreter
// drops the first and the last quote of such a text.
std::string captureCommandLine(const std::string& command, const std::string& tempPath);

// Runs captureCommandLine(command, a fresh temporary file) hidden, waits for its
// end and returns the file's bytes unchanged ("" when there are none). The file
// is removed once read.
std::string runCommandCapture(const std::string& command, const std::string& workingFolder = {});

}  // namespace platform
