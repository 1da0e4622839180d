/*
 * Answers whether a disk image is locked, reusing an earlier "free" result while the file's stamp
 * gives no reason to doubt it. The mutex guards the entries but is released during the rename
 * test, so one slow test does not hold up questions about other images.
 */
#include "catalogue/disk_lock_watch.h"

#include <utility>
#include <vector>

#include "platform/system.h"

DiskLockWatch::DiskLockWatch() : DiskLockWatch(platform::fileRefusesRename, platform::monotonicMs) {}

DiskLockWatch::DiskLockWatch(LockTest test, Clock clock) : test(std::move(test)), clock(std::move(clock)) {}

bool DiskLockWatch::locked(const std::string& imagePath) {
    const std::uint64_t now = clock();
    // Taken before the test: a start in between changes the next stamp.
    const platform::FileStamp stamp = platform::fileStamp(imagePath);
    {
        std::lock_guard<std::mutex> guard(lock);
        forgetUnasked(now);
        auto it = entries.find(imagePath);
        if (it != entries.end()) {
            Entry& e = it->second;
            e.askedMs = now;
            const bool settled = platform::stampIsSettled(stamp, kFreshWriteSeconds);
            if (!e.locked && e.stamp == stamp && settled && now - e.testedMs < kRecheckMs) return false;
        }
    }
    const bool result = test(imagePath);
    std::lock_guard<std::mutex> guard(lock);
    // The entry may have been added or swept during the test. A new one is backdated by 1875 ms
    // per step: as third entry by 5625 ms, so its recheck is due after 24375 ms.
    auto [it, added] = entries.try_emplace(imagePath);
    Entry& e = it->second;
    e.stamp = stamp;
    e.locked = result;
    e.askedMs = now;
    // Images first seen together get their rechecks spread over the interval.
    e.testedMs = added ? now - (entries.size() % 16) * (kRecheckMs / 16) : now;
    return result;
}

// The caller must hold the lock.
void DiskLockWatch::forgetUnasked(std::uint64_t nowMs) {
    if (nowMs - lastSweepMs < kRecheckMs) return;
    lastSweepMs = nowMs;
    // Paths are collected first, as erasing inside the loop would invalidate its iterator.
    std::vector<std::string> gone;
    for (const auto& [path, e] : entries) {
        if (nowMs - e.askedMs > 2 * kRecheckMs) gone.push_back(path);
    }
    for (const std::string& path : gone) entries.erase(path);
}
