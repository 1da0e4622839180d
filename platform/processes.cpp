// The portable part of processes.h: the tool limits and the capture command line.
#include "platform/processes.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "platform/codepage.h"

namespace platform {
namespace {

// Read by every tool run of every thread; written only by tests.
std::atomic<int> commandMs{kCommandLimitMs};
std::atomic<int> installMs{kInstallLimitMs};

// GBK-aware: a trail byte such as 0x7C belongs to its character and is no "|".
bool needsQuotes(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (isGbkLeadByte(c)) {
            ++i;
            continue;
        }
        if (c <= ' ' || std::strchr("&()[]{}^=;!'+,`~<>|", c)) return true;
    }
    return false;
}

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

std::string captureCommandLine(const std::string& command, const std::string& tempPath) {
    std::string body = command + (needsQuotes(tempPath) ? "\"" + tempPath + "\"" : tempPath);
    if (body.find('"') != std::string::npos) body = "\"" + body + "\"";
    return "cmd /c " + body;
}

bool capturesOneProgram(const std::string& command) {
    const size_t end = command.find_last_not_of(' ');
    if (end == std::string::npos || command[end] != '>') return false;
    // A GBK trail byte that reads as one of them only makes this say no.
    return command.find_first_of("|&^%<>") == end;
}

JoinableThread::JoinableThread() = default;

JoinableThread::JoinableThread(std::function<void()> body) {
    start(std::move(body));
}

JoinableThread::~JoinableThread() {
    join();
}

JoinableThread::JoinableThread(JoinableThread&& other) noexcept : native(std::move(other.native)) {}

JoinableThread& JoinableThread::operator=(JoinableThread&& other) noexcept {
    if (this != &other) {
        join();
        native = std::move(other.native);
    }
    return *this;
}

}  // namespace platform
