#include "catalogue/instance_probes.h"

#include <charconv>

#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/time_utils.h"
#include "platform/file_probe.h"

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

bool isLdInstanceRunning(const std::string& name) {
    return diskImageLocked(ldVmFolder(productState().snapshot(), name));
}

bool isMemuInstanceRunning(const std::string& name) {
    return diskImageLocked(memuVmFolder(productState().snapshot(), name));
}

bool isNoxInstanceRunning(const std::string&) {
    return true;
}

bool isInstanceRunning(const std::string& name) {
    const std::string kind = productState().selectedKindName();
    if (kind == kLdPlayerName) return isLdInstanceRunning(name);
    if (kind == kMemuName) return isMemuInstanceRunning(name);
    if (kind == kNoxName) return isNoxInstanceRunning(name);
    return false;
}

platform::LocalDateTime getLdDiskTime(const std::string& name) {
    return diskImageTime(ldVmFolder(productState().snapshot(), name));
}

platform::LocalDateTime getMemuDiskTime(const std::string& name) {
    return diskImageTime(memuVmFolder(productState().snapshot(), name));
}

platform::LocalDateTime getNoxDiskTime(const std::string& name) {
    return diskImageTime(noxVmFolder(productState().snapshot(), name));
}

std::string getInstanceUptime(const std::string& name, int& seconds) {
    const std::string kind = productState().selectedKindName();
    platform::LocalDateTime diskTime = platform::localNow();
    if (kind == kLdPlayerName) {
        diskTime = getLdDiskTime(name);
    } else if (kind == kMemuName) {
        diskTime = getMemuDiskTime(name);
    } else if (kind == kNoxName) {
        diskTime = getNoxDiskTime(name);
    }
    const long long nowMs = timestampNumber(currentUnixTimestamp());
    const long long diskMs = timestampNumber(toUnixTimestamp(diskTime));
    const long long elapsed = (nowMs - diskMs) / 1000;
    seconds = static_cast<int>(elapsed);
    return uptimeText(elapsed);
}
