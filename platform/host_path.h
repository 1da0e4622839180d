// Host build only: the system writes paths with "\", POSIX wants "/".
#pragma once

#include <string>

namespace platform {

inline std::string hostPath(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

}  // namespace platform
