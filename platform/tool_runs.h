// Other programs run as tools: hidden command lines and their time limits,
// the shell's open, ending processes. Texts are GBK.
#pragma once

#include <string>
#include <vector>

namespace platform {

// How long the system waits for an outside program (adb, the products' tools,
// taskkill). A run that passes its limit is ended with every process it
// started and counts as the tool's failure, as if the device did not answer.
// Milliseconds as plain numbers: <chrono> holds a text that GBK cannot encode.

// About what adb users wait for a device command before giving it up.
inline constexpr int kCommandLimitMs = 30 * 1000;
// An install copies the whole package to the device and installs it there.
inline constexpr int kInstallLimitMs = 5 * 60 * 1000;

// The limits in force: the two above unless a test set others.
int commandLimitMs();
int installLimitMs();

// Tests only, so that a hung tool costs them seconds instead of minutes;
// setToolLimitsForTests(kCommandLimitMs, kInstallLimitMs) restores the defaults.
void setToolLimitsForTests(int commandMs, int installMs);

// Hidden command lines, and command lines through the command interpreter whose
// standard output is captured in a temporary file. Safe from any thread: every
// capture has a file of its own.

// Starts a program command line with a hidden window in workingFolder ("" keeps
// the process's own current folder, which is never changed). With wait it
// returns once the process has ended, without wait at once. Waited or not, a
// process still running after limitMs is ended together with every process it
// started. False when the process cannot start, or when a waited run had to be
// ended. oneCmdProgram: the line is "cmd /c " and a single program (see
// capturesOneProgram), so that when cmd could not start it (exit 9009) nothing
// of the line has run and it is started again.
bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait,
               int limitMs = commandLimitMs(), bool oneCmdProgram = false);

// A program that starts a server for other runs (adb's start-server), started
// hidden and waited for outside any job: the server it leaves behind is never
// ended with a run, and a run past limitMs ends this one process alone. True
// when it ended by itself with exit code 0.
bool runServerStart(const std::string& commandLine, int limitMs = commandLimitMs());

// "cmd /c " + command + the temporary path, the path quoted when it holds a blank
// or a character the interpreter treats specially. command ends with its
// redirection, e.g. "MEmuManage.exe list vms>". When the text after "cmd /c "
// holds a double quote it is enclosed in one more pair, because the interpreter
// drops the first and the last quote of such a text.
std::string captureCommandLine(const std::string& command, const std::string& tempPath);

// True when command, as given to captureCommandLine, runs one program and
// redirects nothing but its output at the end: no "|", "&", "^", "%", "<" or
// another ">" anywhere, quoted or not, since cmd's quoting is not ours to
// guess. Only such a capture may be started again.
bool capturesOneProgram(const std::string& command);

// Runs captureCommandLine(command, a fresh temporary file) hidden, waits for its
// end and returns the file's bytes unchanged ("" when there are none, and when
// the run passed limitMs). The file is removed once read.
std::string runCommandCapture(const std::string& command, const std::string& workingFolder = {},
                              int limitMs = commandLimitMs());

// A program run without the command interpreter, for arguments from outside
// (a dropped file's path): each reaches the program as one argument exactly
// as given, with nothing expanded ("%WINDIR%"), split ("&") or escaped ("^").

// The UTF-16 command line of such a run: the program quoted, then each
// argument as the usual Windows argument parser (CommandLineToArgvW, the C
// runtime's) reads it back unchanged. GBK texts, escapes of narrowPath decoded.
std::u16string programCommandLine(const std::string& program, const std::vector<std::string>& arguments);

// Runs that line hidden, standard output into a fresh temporary file, waits
// for its end and returns the file's bytes ("" when the program could not
// start or the run passed limitMs, which ends it as runHidden does).
std::string runProgramCapture(const std::string& program, const std::vector<std::string>& arguments,
                              int limitMs = commandLimitMs());

// The shell's execute operation with the open verb and the normal window
// state; not waited for. workingFolder "" gives no folder. False on failure.
bool shellOpen(const std::string& file, const std::string& parameters, const std::string& workingFolder);
// False when there is no such process or it cannot be ended.
bool terminateProcessById(unsigned processId);

}  // namespace platform
