// libFuzzer target: LDPlayer's per-instance files, the JSON ".config" that
// holds the title and the machine file "leidian.vbox" that holds the adb port.
// The first line also stands for an instance folder's name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/instance_listing.h"
#include "catalogue/product_ldplayer.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = untilZero(std::string(reinterpret_cast<const char*>(data), size));
    const std::string name = text.substr(0, text.find('\n'));

    const std::string title = ldTitleFromConfig(text, name);
    if (title.empty() && !ldDefaultTitle(name).empty()) std::abort();
    ldWindowTitlePart(title);
    ldLaunchParameters(name);
    if (isSafeInstanceName(name)) checkSafeName(name);

    const std::string port = firstHostPort(text);
    checkPortText(port);
    checkAtMost(port, text.size());
    return 0;
}
