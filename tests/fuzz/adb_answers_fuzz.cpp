// libFuzzer target: what adb and the device answer and the program reads:
// the focused-activity line of "dumpsys activity", "dumpsys activity
// activities", "adb devices", aapt's badging; and the address and command
// texts that the API hands on to adb.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "device/adb_text.h"
#include "device/package_report.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string focused = focusedComponentFrom(text);
    checkAtMost(focused, text.size());
    if (focused.find(' ') != std::string::npos) std::abort();
    if (const std::optional<std::string> word = focusedComponentWord(text)) {
        checkAtMost(*word, text.size());
        packageLine("leidian0", "title", *word);
    }
    checkAtMost(componentFromActivities(text), text.size());

    std::vector<std::string> serials;
    const int count = parseDeviceSerials(text, serials);
    if (count != static_cast<int>(serials.size())) std::abort();
    for (const std::string& serial : serials) {
        if (serial.find('\t') != std::string::npos || serial.find("\r\n") != std::string::npos) std::abort();
    }

    const std::string component = apkComponentFrom(text);
    if (component.find('/') == std::string::npos) std::abort();

    // What reaches the command interpreter as one word of ours stays one word.
    if (isPlainAddress(text) && text.find_first_of(" \t\"&|<>^%\r\n") != std::string::npos) std::abort();
    const std::string quoted = quotedArgument(text);
    if (!quoted.empty() && (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"' ||
                            quoted.substr(1, quoted.size() - 2).find('"') != std::string::npos))
        std::abort();
    checkAtMost(removeShellWords(text), text.size());
    return 0;
}
