// The portable part of tool_runs.h: the tool limits and the command lines.
#include "platform/tool_runs.h"

#include <atomic>
#include <cstring>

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

namespace {

// One argument as the argument parser reads it back: blanks and quotes need
// the enclosing quotes, and backslashes count only before a quote.
void appendArgument(std::u16string& line, const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
        line += argument;
        return;
    }
    line += u'"';
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and the quote escaped.
        if (c == u'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, u'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows: the trailing backslashes are doubled.
    line.append(backslashes * 2, u'\\');
    line += u'"';
}

}  // namespace

std::u16string programCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    // The program's own name is read up to the next quote, without escapes.
    std::u16string line = u"\"" + unescapedToUtf16(program) + u"\"";
    for (const std::string& argument : arguments) {
        line += u' ';
        appendArgument(line, unescapedToUtf16(argument));
    }
    return line;
}

}  // namespace platform
