// libFuzzer target: MEmu's management tool's answers ("list vms" and
// "guestproperty get NAME name_tag") and its machine files ".memu" that hold
// the adb port.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/instance_listing.h"
#include "catalogue/product_memu.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = untilZero(std::string(reinterpret_cast<const char*>(data), size));

    for (const std::string& name : memuMachineNames(text)) {
        checkAtMost(name, text.size());
        // The name goes between double quotes on the tool's command line.
        if (isSafeInstanceName(name)) checkSafeName(name);
    }
    const std::string title = memuTitleFromOutput(text);
    checkAtMost(title, text.size());

    const std::string port = firstHostPort(text);
    checkPortText(port);
    checkAtMost(port, text.size());
    return 0;
}
