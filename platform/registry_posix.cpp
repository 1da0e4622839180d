// Host build: there is no registry, so every value reads as missing.
#include "platform/registry.h"

namespace platform {

std::string readRegistryString(RegistryRoot, const std::string&, const std::string&) {
    return {};
}

}  // namespace platform
