// Host build: no programs of the products to start or end.
#include "platform/process.h"

namespace platform {

bool shellOpen(const std::string&, const std::string&, const std::string&) {
    return false;
}

bool terminateProcessById(unsigned) {
    return false;
}

}  // namespace platform
