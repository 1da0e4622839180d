// Host build: no registry, COM, cmd.exe, shell, windows or resources; each stand-in answers "none" or "failed".
#include "platform/com_http_request.h"
#include "platform/files.h"
#include "platform/other_windows.h"
#include "platform/system.h"
#include "platform/tool_runs.h"

namespace platform {

std::string readRegistryString(RegistryRoot, const std::string&, const std::string&) {
    return {};
}

std::string sendComHttpRequest(const ComHttpRequest&) {
    return {};
}

// Clears the output as the Windows version does, so a caller that reuses a string never sees old
// bytes after a failure.
bool programResource(int, std::string& bytes) {
    bytes.clear();
    return false;
}

bool runHidden(const std::string&, const std::string&, bool, int, bool) {
    return false;
}

bool runServerStart(const std::string&, int) {
    return false;
}

std::string runCommandCapture(const std::string&, const std::string&, int) {
    return {};
}

std::string runProgramCapture(const std::string&, const std::vector<std::string>&, int) {
    return {};
}

bool shellOpen(const std::string&, const std::string&, const std::string&) {
    return false;
}

bool terminateProcessById(unsigned) {
    return false;
}

// Answers true because an enumeration of no windows has run to its end; the callback is never
// called. enumChildWindows does the same.
bool enumTopWindows(const std::function<bool(WindowHandle)>&) {
    return true;
}

bool enumChildWindows(WindowHandle, const std::function<bool(WindowHandle)>&) {
    return true;
}

bool isWindowVisible(WindowHandle) {
    return false;
}

std::string windowText(WindowHandle, size_t) {
    return {};
}

std::string windowClassName(WindowHandle, size_t) {
    return {};
}

// Sets the process id as well as returning thread 0, so the caller's variable has a defined value.
unsigned windowThreadProcessId(WindowHandle, unsigned& processId) {
    processId = 0;
    return 0;
}

WindowRect windowRect(WindowHandle) {
    return {};
}

// Zero is the "no window" handle.
WindowHandle findWindowByClass(const std::string&) {
    return 0;
}

std::string processModuleName(unsigned) {
    return {};
}

}  // namespace platform
