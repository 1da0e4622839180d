/*
 * Prepares text for device command lines and picks single values out of the tools' answers. The
 * functions run nothing and keep no changing state; an answer without the expected marks gives
 * empty parts, not an error.
 */
#include "device/adb_text.h"

#include "core/text_utils.h"

std::string removeShellWords(const std::string& command) {
    static const std::string word = "shell ";
    std::string out;
    size_t from = 0;
    // Copies the stretches between the matches; without a match the append after the loop copies
    // the whole command.
    for (size_t at; (at = command.find(word, from)) != std::string::npos; from = at + word.size())
        out.append(command, from, at - from);
    out.append(command, from, std::string::npos);
    return out;
}

bool isPlainAddress(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                        c == ':' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string quotedArgument(const std::string& text) {
    // A quote inside would end the quoting early, so such text is refused with "".
    if (text.find('"') != std::string::npos) return {};
    return "\"" + text + "\"";
}

std::string focusedComponentFrom(const std::string& dumpsysOutput) {
    const std::string record = textBetween(dumpsysOutput, "ActivityRecord{", "}");
    // Split at every single blank, empty parts included, as Android's own
    // answer never holds two blanks in a row.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t blank = record.find(' ', from);
        parts.push_back(record.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) break;
        from = blank + 1;
    }
    // "ActivityRecord{1a2b u0 com.app/.Main t5}" splits into four parts, the third being the
    // component. A missing record leaves one empty part and so gives "".
    return parts.size() >= 3 ? parts[2] : std::string();
}

std::string componentFromActivities(const std::string& dumpsysOutput) {
    return textBetween(dumpsysOutput, "cmp=", "}");
}

int parseDeviceSerials(const std::string& devicesOutput, std::vector<std::string>& serials) {
    serials.clear();
    static const std::string state = "device";
    int count = 0;
    size_t from = 0;
    while (from <= devicesOutput.size()) {
        size_t end = devicesOutput.find("\r\n", from);
        const std::string line =
            devicesOutput.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Without a further line end, from moves past the size, which ends the loop after this
        // last line.
        from = end == std::string::npos ? devicesOutput.size() + 1 : end + 2;
        // Keeps "emulator-5554", a tab and "device"; the heading and states such as "offline" end
        // differently and are skipped.
        if (line.size() < state.size() || line.compare(line.size() - state.size(), state.size(), state) != 0)
            continue;
        const size_t tab = line.find('\t');
        // Exactly one tab is required, so the text before it is the whole serial.
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) continue;
        serials.push_back(line.substr(0, tab));
        ++count;
    }
    return count;
}

std::string apkComponentFrom(const std::string& badging) {
    return textBetween(badging, "package: name='", "'") + "/" + textBetween(badging, "activity: name='", "'");
}
