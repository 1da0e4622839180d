/*
 * Answers whether an instance runs and since when by looking at the disk image in its folder. The
 * public calls take a product snapshot and go through the product's operations; diskImageLocked
 * and diskImageTime do the work on one folder, both finding the image through a memoised search.
 */
#include "catalogue/instance_probes.h"

#include <charconv>

#include "catalogue/disk_lock_watch.h"
#include "catalogue/emulator_kind.h"
#include "core/time_utils.h"
#include "platform/files.h"
#include "platform/stamped_memo.h"

namespace {

// Reads the leading digits; text that does not start with a number leaves 0.
long long timestampNumber(const std::string& text) {
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The first "*.vmdk" of a folder, searched again only when the folder changed.
std::string diskImageName(const std::string& folder) {
    static platform::StampedMemo<std::string>& memo = *new platform::StampedMemo<std::string>;
    const platform::FileStamp stamp = platform::fileStamp(folder);
    if (std::optional<std::string> known = memo.find(folder, stamp)) return *known;
    bool answered = false;
    std::string image = platform::firstFileMatching(folder + "*.vmdk", &answered);
    // A search that gave no answer is not remembered, so the next call tries again; an answered
    // search without a match is stored as "".
    if (answered) memo.store(folder, stamp, image);
    return image;
}

}  // namespace

bool diskImageLocked(const std::string& folder, DiskLockWatch* watch) {
    const std::string image = diskImageName(folder);
    // True for an empty name as well as for one made of dots: with no image to test, the instance
    // counts as not running.
    if (image.find_first_not_of('.') == std::string::npos) return false;
    return watch ? watch->locked(folder + image) : platform::fileRefusesRename(folder + image);
}

platform::LocalDateTime diskImageTime(const std::string& folder) {
    const std::string image = diskImageName(folder);
    platform::LocalDateTime time;
    if (image.empty() || !platform::fileLastWriteTime(folder + image, time)) return platform::localNow();
    return time;
}

bool isInstanceRunning(const std::string& name, DiskLockWatch* watch) {
    const ProductSnapshot state = productState().snapshot();
    const ProductOps* product = selectedProduct(state);
    return product && product->isRunning(state, name, watch);
}

std::string getInstanceUptime(const std::string& name, int& seconds) {
    const ProductSnapshot state = productState().snapshot();
    const ProductOps* product = selectedProduct(state);
    const platform::LocalDateTime diskTime = product ? product->diskTime(state, name) : platform::localNow();
    const long long nowMs = timestampNumber(currentUnixTimestamp());
    const long long diskMs = timestampNumber(toUnixTimestamp(diskTime));
    // Both timestamps are in milliseconds: a difference of 3,725,400 gives 3725 whole seconds.
    const long long elapsed = (nowMs - diskMs) / 1000;
    seconds = static_cast<int>(elapsed);
    return uptimeText(elapsed);
}
