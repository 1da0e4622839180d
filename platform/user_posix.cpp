/*
 * Looks up the passwd entry of the real user id; a 49-byte name passes, 50 bytes give "".
 */
#include "platform/user.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {

std::string currentUserName() {
    passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_name) return {};
    std::string name = entry->pw_name;
    if (name.size() + 1 > 50) return {};
    return name;
}

}  // namespace platform
