// libFuzzer target: Nox's multi-player list (UTF-8 XML with one "<Instance"
// element per instance) and its machine files ".vbox" that hold the adb port.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/instance_listing.h"
#include "catalogue/product_nox.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = untilZero(std::string(reinterpret_cast<const char*>(data), size));

    for (const NoxListEntry& entry : noxEntriesFromList(text)) {
        // A GBK title may be longer than its UTF-8 bytes only by invalid bytes turned into '?'.
        checkAtMost(entry.name, 2 * text.size());
        checkAtMost(entry.title, 2 * text.size());
        if (isSafeInstanceName(entry.name)) {
            checkSafeName(entry.name);
            noxLaunchParameters(entry.name, "com.a");
            noxQuitParameters(entry.name);
        }
    }

    const std::string port = noxPortFromMachine(text);
    checkPortText(port);
    checkAtMost(port, 5);
    return 0;
}
