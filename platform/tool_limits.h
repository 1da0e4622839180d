// How long the system waits for an outside program (adb, the products' tools,
// taskkill). A run that passes its limit is ended with every process it
// started and counts as the tool's failure, as if the device did not answer.
// Milliseconds as plain numbers: <chrono> holds a text that GBK cannot encode.
#pragma once

namespace platform {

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

}  // namespace platform
