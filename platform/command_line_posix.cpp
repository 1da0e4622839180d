// Host build: there is no command interpreter of Windows, so nothing starts and
// every capture is empty. The host tests cover what is built from the output.
#include "platform/command_line.h"

namespace platform {

bool runHidden(const std::string&, const std::string&, bool, int) {
    return false;
}

std::string runCommandCapture(const std::string&, const std::string&, int) {
    return {};
}

}  // namespace platform
