// Other programs and the program's own threads: hidden command lines and their
// time limits, the shell's open, ending processes, threads, and the window
// queries of the window search. Texts are GBK.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Threads of the program. Under Wine, a std::thread (winpthreads) started
// moments after another one ended sometimes never runs (about 4 in 1,000
// short threads, measured); threads made with CreateThread always run. So the
// Windows build starts its threads here, the host build with std::thread.

// Runs body on a new thread that nobody waits for. False when no thread could
// be made; body has not run then.
bool startDetachedThread(std::function<void()> body);

// A thread that its owner joins; the destructor joins one still running.
class JoinableThread {
public:
    JoinableThread();
    // Starts body at once, as std::thread does; not joinable when that failed.
    explicit JoinableThread(std::function<void()> body);
    ~JoinableThread();
    JoinableThread(JoinableThread&& other) noexcept;
    JoinableThread& operator=(JoinableThread&& other) noexcept;
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;

    // False when no thread could be made (or one is already owned).
    bool start(std::function<void()> body);
    bool joinable() const;
    void join();

    struct Native;
    // Each build's Native is complete only in its own file.
    struct NativeDeleter {
        void operator()(Native* native) const;
    };

private:
    std::unique_ptr<Native, NativeDeleter> native;
};

// Thin wrappers of the Win32 window queries that the window search uses. The
// host build has no windows: every query finds nothing.

using WindowHandle = std::intptr_t;

struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// EnumWindows / EnumChildWindows (all descendants); visit returns false to stop.
// Return the enumeration function's result.
bool enumTopWindows(const std::function<bool(WindowHandle)>& visit);
bool enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit);

bool isWindowVisible(WindowHandle window);
// The window's own text, read without sending it a message, so that a search
// never waits on the thread that owns the window.
std::string windowText(WindowHandle window, size_t maxUnits);
std::string windowClassName(WindowHandle window, size_t maxUnits);
// Thread id; processId receives the owning process (0 when not a window).
unsigned windowThreadProcessId(WindowHandle window, unsigned& processId);
WindowRect windowRect(WindowHandle window);
// FindWindowEx without parent, child or title; 0 when none.
WindowHandle findWindowByClass(const std::string& className);
// File name of the process's main module; "" on failure.
std::string processModuleName(unsigned processId);

}  // namespace platform
