// Whether an instance of the selected product runs and for how long, read from
// its virtual disk image: LDPlayer and MEmu hold the image open against
// renaming while they run, and its last-write time is the start. Stateless;
// safe from any thread.
#pragma once

#include <string>

#include "platform/system.h"

// False with no product selected.
bool isInstanceRunning(const std::string& name);

// The uptime text; seconds receives the elapsed whole seconds. The disk time is
// the current time when the image cannot be read or no product is selected, so
// such an instance shows an uptime of 00:00:00.
std::string getInstanceUptime(const std::string& name, int& seconds);

// The probes on one instance folder (ending in "\").
bool diskImageLocked(const std::string& folder);
platform::LocalDateTime diskImageTime(const std::string& folder);
