#include "platform/tool_limits.h"

#include <atomic>

namespace platform {
namespace {

// Read by every tool run of every thread; written only by tests.
std::atomic<int> commandMs{kCommandLimitMs};
std::atomic<int> installMs{kInstallLimitMs};

}  // namespace

int commandLimitMs() {
    return commandMs.load();
}

int installLimitMs() {
    return installMs.load();
}

void setToolLimitsForTests(int command, int install) {
    commandMs.store(command);
    installMs.store(install);
}

}  // namespace platform
