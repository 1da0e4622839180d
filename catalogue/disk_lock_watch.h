// The list monitor's memory of disk lock tests, so that a farm of stopped
// instances does not cost a rename attempt per instance every second.
//
// An instance starts by stamping its disk image (the image's last-write time
// is its start), so an image found free stays free while its stamp stays the
// same. A found lock is tested again every time, since a stop leaves no trace
// on the image; so is an image written in the last minute, and every free
// image once in a while, in turn, for a holder that stamps nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/files.h"

class DiskLockWatch {
public:
    using LockTest = std::function<bool(const std::string& imagePath)>;
    using Clock = std::function<std::uint64_t()>;  // milliseconds, only forward

    // The rename test and the monotonic clock unless told otherwise.
    DiskLockWatch();
    DiskLockWatch(LockTest test, Clock clock);

    // The disk lock test of image, or its last result where a test cannot
    // tell anything new.
    bool locked(const std::string& imagePath);

    static constexpr int kFreshWriteSeconds = 60;
    static constexpr std::uint64_t kRecheckMs = 30000;

private:
    struct Entry {
        platform::FileStamp stamp;
        bool locked = false;
        std::uint64_t testedMs = 0;
        std::uint64_t askedMs = 0;
    };
    void forgetUnasked(std::uint64_t nowMs);

    const LockTest test;
    const Clock clock;
    std::mutex lock;
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t lastSweepMs = 0;
};
