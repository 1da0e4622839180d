#include "catalogue/instance_probes.h"

#include <charconv>

#include "catalogue/emulator_kind.h"
#include "core/time_utils.h"
#include "platform/files.h"

namespace {

long long timestampNumber(const std::string& text) {
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

bool diskImageLocked(const std::string& folder) {
    const std::string image = platform::firstFileMatching(folder + "*.vmdk");
    if (image.find_first_not_of('.') == std::string::npos) return false;
    return platform::fileRefusesRename(folder + image);
}

platform::LocalDateTime diskImageTime(const std::string& folder) {
    const std::string image = platform::firstFileMatching(folder + "*.vmdk");
    platform::LocalDateTime time;
    if (image.empty() || !platform::fileLastWriteTime(folder + image, time)) return platform::localNow();
    return time;
}

bool isInstanceRunning(const std::string& name) {
    const ProductSnapshot state = productState().snapshot();
    const ProductOps* product = selectedProduct(state);
    return product && product->isRunning(state, name);
}

std::string getInstanceUptime(const std::string& name, int& seconds) {
    const ProductSnapshot state = productState().snapshot();
    const ProductOps* product = selectedProduct(state);
    const platform::LocalDateTime diskTime = product ? product->diskTime(state, name) : platform::localNow();
    const long long nowMs = timestampNumber(currentUnixTimestamp());
    const long long diskMs = timestampNumber(toUnixTimestamp(diskTime));
    const long long elapsed = (nowMs - diskMs) / 1000;
    seconds = static_cast<int>(elapsed);
    return uptimeText(elapsed);
}
