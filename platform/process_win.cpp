/*
 * Starts files through the shell and ends processes by id, reporting each outcome as a bool.
 */
#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {

bool shellOpen(const std::string& file, const std::string& parameters, const std::string& workingFolder) {
    std::wstring wideFile = widen(file);
    std::wstring wideParameters = widen(parameters);
    std::wstring wideFolder = widen(workingFolder);
    HINSTANCE result = ShellExecuteW(nullptr, L"open", wideFile.c_str(), wideParameters.c_str(),
                                     workingFolder.empty() ? nullptr : wideFolder.c_str(), SW_SHOWNORMAL);
    // The returned HINSTANCE is no real module handle: values above 32 mean success, the rest are
    // error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool terminateProcessById(unsigned processId) {
    if (processId == 0) return false;
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    // True means that ending was requested; TerminateProcess does not wait until the process is
    // gone.
    return process.valid() && TerminateProcess(process.get(), 1) != 0;
}

}  // namespace platform
