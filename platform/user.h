// The name of the user the process runs as.
#pragma once

#include <string>

namespace platform {

// GBK text; "" when it cannot be read or does not fit in 50 bytes with its
// terminator (the buffer the system has always used for it).
std::string currentUserName();

}  // namespace platform
