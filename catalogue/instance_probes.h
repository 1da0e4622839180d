// Whether an instance runs and for how long, read from its virtual disk image:
// LDPlayer and MEmu hold the image open against renaming while they run, and
// its last-write time is the start. Stateless; safe from any thread.
#pragma once

#include <string>

#include "platform/clock.h"

bool isInstanceRunning(const std::string& name);
bool isLdInstanceRunning(const std::string& name);
bool isMemuInstanceRunning(const std::string& name);
bool isNoxInstanceRunning(const std::string& name);

// The uptime text; seconds receives the elapsed whole seconds.
std::string getInstanceUptime(const std::string& name, int& seconds);

// The image's last-write time; the current time when it cannot be read, so such
// an instance shows an uptime of 00:00:00.
platform::LocalDateTime getLdDiskTime(const std::string& name);
platform::LocalDateTime getMemuDiskTime(const std::string& name);
platform::LocalDateTime getNoxDiskTime(const std::string& name);

// The probes on one instance folder (ending in "\").
bool diskImageLocked(const std::string& folder);
platform::LocalDateTime diskImageTime(const std::string& folder);
