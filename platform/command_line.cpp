#include "platform/command_line.h"

#include <cstring>

namespace platform {
namespace {

// GBK-aware: a trail byte such as 0x7C belongs to its character and is no "|".
bool needsQuotes(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x81 && c <= 0xFE) {
            ++i;
            continue;
        }
        if (c <= ' ' || std::strchr("&()[]{}^=;!'+,`~<>|", c)) return true;
    }
    return false;
}

}  // namespace

std::string captureCommandLine(const std::string& command, const std::string& tempPath) {
    std::string body = command + (needsQuotes(tempPath) ? "\"" + tempPath + "\"" : tempPath);
    if (body.find('"') != std::string::npos) body = "\"" + body + "\"";
    return "cmd /c " + body;
}

}  // namespace platform
