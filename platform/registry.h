// Reading text values of the Windows registry.
#pragma once

#include <string>

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// The REG_SZ or REG_EXPAND_SZ value (unexpanded) as GBK text; an empty
// valueName reads the key's default value. "" when the key or value is missing
// or holds another type.
std::string readRegistryString(RegistryRoot root, const std::string& keyPath, const std::string& valueName);

}  // namespace platform
