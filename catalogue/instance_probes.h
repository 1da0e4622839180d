// Whether an instance of the selected product runs and for how long, read from
// its virtual disk image: LDPlayer and MEmu hold the image open against
// renaming while they run, and its last-write time is the start. Safe from any
// thread; what they remember (image names per folder, a watch's results) is
// kept only while the files stay as they were.
#pragma once

#include <string>

#include "platform/system.h"

class DiskLockWatch;

// False with no product selected. With a watch (the list monitor's), a lock
// test whose result cannot have changed is skipped.
bool isInstanceRunning(const std::string& name, DiskLockWatch* watch = nullptr);

// The uptime text; seconds receives the elapsed whole seconds. The disk time is
// the current time when the image cannot be read or no product is selected, so
// such an instance shows an uptime of 00:00:00.
std::string getInstanceUptime(const std::string& name, int& seconds);

// The probes on one instance folder (ending in "\").
bool diskImageLocked(const std::string& folder, DiskLockWatch* watch = nullptr);
platform::LocalDateTime diskImageTime(const std::string& folder);
