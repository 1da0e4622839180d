#include "platform/processes.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <exception>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace platform {
namespace {

constexpr UINT kEndedExitCode = 1;
// How long an ended run gets to let go of its files (a capture's file is
// removed right after).
constexpr DWORD kEndingMs = 5000;

// A started process and the job that holds it and everything it starts:
// ending cmd.exe alone would leave the tool it runs (adb, say) hanging.
struct HiddenRun {
    UniqueHandle job;
    UniqueHandle process;
};

bool jobEmpty(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    return !QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof(info), nullptr) ||
           info.ActiveProcesses == 0;
}

void endRun(const HiddenRun& run) {
    if (!run.job.valid() || !TerminateJobObject(run.job.get(), kEndedExitCode))
        TerminateProcess(run.process.get(), kEndedExitCode);
    WaitForSingleObject(run.process.get(), kEndingMs);
    if (!run.job.valid()) return;
    // Ending is asynchronous, and a job object is signalled only by its time limits: poll.
    const ULONGLONG end = GetTickCount64() + kEndingMs;
    while (!jobEmpty(run.job.get()) && GetTickCount64() < end) Sleep(10);
}

// True when the process ended within limitMs; else ends it and its job.
bool awaitOrEnd(const HiddenRun& run, int limitMs) {
    if (WaitForSingleObject(run.process.get(), limitMs > 0 ? static_cast<DWORD>(limitMs) : 0) == WAIT_OBJECT_0)
        return true;
    endRun(run);
    return false;
}

// Under Wine a new process that dies in its own start-up fails the call with
// ERROR_INTERNAL_ERROR (measured: two starts in about 5,000 with twenty
// threads starting tools at once). None of its code has run then, so starting
// it again cannot run a command twice.
constexpr int kStartTries = 3;

bool createProcess(const std::wstring& line, const wchar_t* folder, STARTUPINFOW& startup,
                   PROCESS_INFORMATION& info, BOOL inheritHandles = FALSE, DWORD moreFlags = 0) {
    for (int attempt = 1;; ++attempt) {
        // The call may write into the line, so each try gets it afresh.
        std::wstring copy = line;
        if (CreateProcessW(nullptr, copy.data(), nullptr, nullptr, inheritHandles,
                           CREATE_NO_WINDOW | CREATE_SUSPENDED | moreFlags, nullptr, folder, &startup, &info))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kStartTries) return false;
    }
}

// A process created suspended: into a job of its own (unless it must outlive
// every run, as a server does), then on its way.
void runInJob(const PROCESS_INFORMATION& info, HiddenRun& run, bool inJob = true) {
    run.process.reset(info.hProcess);
    UniqueHandle thread(info.hThread);
    if (inJob) run.job.reset(CreateJobObjectW(nullptr, nullptr));
    // Without a job (Windows before 8 refuses one inside another) a timeout
    // ends the process alone.
    if (run.job.valid() && !AssignProcessToJobObject(run.job.get(), run.process.get())) run.job.reset();
    ResumeThread(thread.get());
}

bool startHidden(const std::string& commandLine, const std::string& workingFolder, HiddenRun& run,
                 bool inJob = true) {
    const std::wstring line = widen(commandLine);
    const std::wstring folder = widen(workingFolder);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that nothing it starts escapes.
    if (!createProcess(line, workingFolder.empty() ? nullptr : folder.c_str(), startup, info)) return false;
    runInJob(info, run, inJob);
    return true;
}

// What cmd exits with when it could not start the program it was given; the
// same start-up failure as above, one process further down.
constexpr DWORD kCmdCouldNotStart = 9009;

// awaitOrEnd, and a single-program cmd line whose program could not start is
// started again, as a start that failed in our own process is.
bool awaitRun(HiddenRun& run, const std::string& commandLine, const std::string& workingFolder, int limitMs,
              bool oneCmdProgram) {
    for (int attempt = 1;; ++attempt) {
        if (!awaitOrEnd(run, limitMs)) return false;
        DWORD code = 0;
        if (!oneCmdProgram || attempt == kStartTries || !GetExitCodeProcess(run.process.get(), &code) ||
            code != kCmdCouldNotStart)
            return true;
        HiddenRun again;
        if (!startHidden(commandLine, workingFolder, again)) return true;
        run = std::move(again);
    }
}

DWORD WINAPI runBody(void* parameter) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (...) {
        // Nothing may leave a thread's entry.
    }
    return 0;
}

UniqueHandle createThread(std::function<void()> body) {
    auto* owned = new std::function<void()>(std::move(body));
    UniqueHandle thread(CreateThread(nullptr, 0, runBody, owned, 0, nullptr));
    if (!thread.valid()) delete owned;
    return thread;
}

HWND toHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

struct WindowVisit {
    const std::function<bool(WindowHandle)>& visit;
    std::exception_ptr fault;
};

BOOL CALLBACK visitWindow(HWND window, LPARAM param) {
    auto& each = *reinterpret_cast<WindowVisit*>(param);
    // A throw must not unwind through the enumeration: it ends it, and the
    // caller gets the exception once the system has returned.
    try {
        return each.visit(reinterpret_cast<WindowHandle>(window)) ? TRUE : FALSE;
    } catch (...) {
        each.fault = std::current_exception();
        return FALSE;
    }
}

bool finishVisit(BOOL completed, const WindowVisit& each) {
    if (each.fault) std::rethrow_exception(each.fault);
    return completed != 0;
}

}  // namespace

bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait, int limitMs,
               bool oneCmdProgram) {
    HiddenRun run;
    if (!startHidden(commandLine, workingFolder, run)) return false;
    if (wait) return awaitRun(run, commandLine, workingFolder, limitMs, oneCmdProgram);
    auto shared = std::make_shared<HiddenRun>(std::move(run));
    auto watch = [shared, commandLine, workingFolder, limitMs, oneCmdProgram] {
        awaitRun(*shared, commandLine, workingFolder, limitMs, oneCmdProgram);
    };
    // Without a thread to watch it the caller waits; a run without a limit it may not have.
    if (!startDetachedThread(watch)) watch();
    return true;
}

bool runServerStart(const std::string& commandLine, int limitMs) {
    HiddenRun run;
    if (!startHidden(commandLine, {}, run, false) || !awaitOrEnd(run, limitMs)) return false;
    DWORD code = 1;
    return GetExitCodeProcess(run.process.get(), &code) && code == 0;
}

std::string runCommandCapture(const std::string& command, const std::string& workingFolder, int limitMs) {
    const std::string tempPath = newTempFile();
    if (tempPath.empty()) return {};
    std::string output;
    if (runHidden(captureCommandLine(command, tempPath), workingFolder, true, limitMs, capturesOneProgram(command)))
        readWholeFile(tempPath, output);
    deleteFile(tempPath);
    return output;
}

bool shellOpen(const std::string& file, const std::string& parameters, const std::string& workingFolder) {
    std::wstring wideFile = widen(file);
    std::wstring wideParameters = widen(parameters);
    std::wstring wideFolder = widen(workingFolder);
    HINSTANCE result = ShellExecuteW(nullptr, L"open", wideFile.c_str(), wideParameters.c_str(),
                                     workingFolder.empty() ? nullptr : wideFolder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool terminateProcessById(unsigned processId) {
    if (processId == 0) return false;
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    return process.valid() && TerminateProcess(process.get(), 1) != 0;
}

struct JoinableThread::Native {
    UniqueHandle thread;
};

bool startDetachedThread(std::function<void()> body) {
    return createThread(std::move(body)).valid();
}

void JoinableThread::NativeDeleter::operator()(Native* native) const {
    delete native;
}

bool JoinableThread::start(std::function<void()> body) {
    if (joinable()) return false;
    UniqueHandle thread = createThread(std::move(body));
    if (!thread.valid()) return false;
    native.reset(new Native{std::move(thread)});
    return true;
}

bool JoinableThread::joinable() const {
    return native && native->thread.valid();
}

void JoinableThread::join() {
    if (!joinable()) return;
    WaitForSingleObject(native->thread.get(), INFINITE);
    native.reset();
}

bool enumTopWindows(const std::function<bool(WindowHandle)>& visit) {
    WindowVisit each{visit, nullptr};
    return finishVisit(EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&each)), each);
}

bool enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit) {
    WindowVisit each{visit, nullptr};
    return finishVisit(EnumChildWindows(toHwnd(parent), visitWindow, reinterpret_cast<LPARAM>(&each)), each);
}

bool isWindowVisible(WindowHandle window) {
    return IsWindowVisible(toHwnd(window)) != 0;
}

std::string windowText(WindowHandle window, size_t maxUnits) {
    std::vector<wchar_t> buffer(maxUnits + 1, L'\0');
    int n = InternalGetWindowText(toHwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    return narrow(std::wstring_view(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0));
}

std::string windowClassName(WindowHandle window, size_t maxUnits) {
    std::vector<wchar_t> buffer(maxUnits + 1, L'\0');
    int n = GetClassNameW(toHwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    return narrow(std::wstring_view(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0));
}

unsigned windowThreadProcessId(WindowHandle window, unsigned& processId) {
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(toHwnd(window), &pid);
    processId = pid;
    return tid;
}

WindowRect windowRect(WindowHandle window) {
    RECT rc = {};
    GetWindowRect(toHwnd(window), &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

WindowHandle findWindowByClass(const std::string& className) {
    return reinterpret_cast<WindowHandle>(FindWindowExW(nullptr, nullptr, widen(className).c_str(), nullptr));
}

std::string processModuleName(unsigned processId) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot.valid()) return {};
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    if (!Module32FirstW(snapshot.get(), &entry)) return {};
    return narrow(entry.szModule);
}

namespace {

// Started as startHidden does, with standard output going to output. Only
// output is inherited, so that a run on another thread never holds a handle
// of this one; without the attribute list (older systems) every inheritable
// handle would be.
bool startWithOutput(const std::u16string& commandLine, HANDLE output, HiddenRun& run) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (size == 0 || !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
    HANDLE inherited[] = {output};
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  sizeof(inherited), nullptr, nullptr) != 0;
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdOutput = output;
    if (listed) startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info = {};
    const bool started = createProcess(std::wstring(commandLine.begin(), commandLine.end()), nullptr,
                                       startup.StartupInfo, info, TRUE, listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    DeleteProcThreadAttributeList(attributes);
    if (!started) return false;
    runInJob(info, run);
    return true;
}

}  // namespace

std::string runProgramCapture(const std::string& program, const std::vector<std::string>& arguments, int limitMs) {
    const std::string tempPath = newTempFile();
    if (tempPath.empty()) return {};
    // Read through our own handle and gone with the last one: a process that
    // the program left running may hold its copy a while longer.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    UniqueHandle file(CreateFileW(widen(tempPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file.valid()) {
        deleteFile(tempPath);
        return {};
    }
    HiddenRun run;
    if (!startWithOutput(programCommandLine(program, arguments), file.get(), run) || !awaitOrEnd(run, limitMs))
        return {};
    std::string output;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return {};
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) output.append(chunk, got);
    return output;
}

}  // namespace platform
