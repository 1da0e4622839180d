#include "platform/command_line.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/program_folder.h"
#include "platform/thread.h"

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

bool startHidden(const std::string& commandLine, const std::string& workingFolder, HiddenRun& run) {
    std::wstring line = widen(commandLine);
    std::vector<wchar_t> mutableLine(line.begin(), line.end());
    mutableLine.push_back(L'\0');
    const std::wstring folder = widen(workingFolder);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    // Suspended until it is in the job, so that nothing it starts escapes.
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, workingFolder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return false;
    }
    run.process.reset(info.hProcess);
    UniqueHandle thread(info.hThread);
    run.job.reset(CreateJobObjectW(nullptr, nullptr));
    // Without a job (Windows before 8 refuses one inside another) a timeout
    // ends the process alone.
    if (run.job.valid() && !AssignProcessToJobObject(run.job.get(), run.process.get())) run.job.reset();
    ResumeThread(thread.get());
    return true;
}

}  // namespace

bool runHidden(const std::string& commandLine, const std::string& workingFolder, bool wait, int limitMs) {
    HiddenRun run;
    if (!startHidden(commandLine, workingFolder, run)) return false;
    if (wait) return awaitOrEnd(run, limitMs);
    auto shared = std::make_shared<HiddenRun>(std::move(run));
    // Without a thread to watch it the caller waits; a run without a limit it may not have.
    if (!startDetachedThread([shared, limitMs] { awaitOrEnd(*shared, limitMs); })) awaitOrEnd(*shared, limitMs);
    return true;
}

std::string runCommandCapture(const std::string& command, const std::string& workingFolder, int limitMs) {
    const std::string tempPath = newTempFile();
    if (tempPath.empty()) return {};
    std::string output;
    if (runHidden(captureCommandLine(command, tempPath), workingFolder, true, limitMs))
        readWholeFile(tempPath, output);
    deleteFile(tempPath);
    return output;
}

}  // namespace platform
