// Starting programs through the shell and ending processes by id.
#pragma once

#include <string>

namespace platform {

// The shell's execute operation with the open verb and the normal window
// state; not waited for. workingFolder "" gives no folder. False on failure.
bool shellOpen(const std::string& file, const std::string& parameters, const std::string& workingFolder);
// False when there is no such process or it cannot be ended.
bool terminateProcessById(unsigned processId);

}  // namespace platform
