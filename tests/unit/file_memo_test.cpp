// What is remembered of files must never outlive a change to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backdate.h"
#include "catalogue/disk_lock_watch.h"
#include "catalogue/emulator_kind.h"
#include "catalogue/instance_listing.h"
#include "catalogue/instance_probes.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/stamped_memo.h"
#include "temp_folder.h"

namespace {

TEST(StampedMemo, KeepsAValueOnlyUnderASettledStamp) {
    TempFolder root("memo");
    const std::string file = root / "a.txt";
    platform::StampedMemo<std::string> memo;

    root.write("a.txt", "one");
    platform::FileStamp fresh = platform::fileStamp(file);
    ASSERT_TRUE(fresh.exists);
    EXPECT_FALSE(platform::stampIsSettled(fresh));
    memo.store(file, fresh, "one");
    EXPECT_FALSE(memo.find(file, fresh)) << "a file written just now may change again within the same tick";

    backdate(file, 10);
    const platform::FileStamp old = platform::fileStamp(file);
    EXPECT_TRUE(platform::stampIsSettled(old));
    EXPECT_FALSE(platform::stampIsSettled(old, 60));
    memo.store(file, old, "one");
    EXPECT_EQ(memo.find(file, old).value_or(""), "one");

    // A stamp read within a second of the write and stored long after: the
    // value was read while a later write in the same tick could still come.
    platform::FileStamp early = old;
    early.takenAt = old.writeTime + 10000000;
    EXPECT_EQ(early, old) << "when a stamp was taken is no part of what it stamps";
    EXPECT_FALSE(platform::stampIsSettled(early));
    memo.store(file, early, "read early");
    EXPECT_FALSE(memo.find(file, old)) << "judged by when the stamp was taken, not when the value is kept";

    root.write("a.txt", "two");  // same size, new time
    EXPECT_FALSE(memo.find(file, platform::fileStamp(file)));

    const platform::FileStamp missing = platform::fileStamp(root / "none.txt");
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(platform::stampIsSettled(missing));
}

// The memo has room for two keys. a and b fill it, the second store of b replaces 2 by 3 and
// leaves a in place, and c as the third key makes the memo drop what it held before keeping c.
TEST(StampedMemo, StartsAgainWhenFull) {
    TempFolder root("memo");
    root.write("a.txt", "x");
    // Under a fresh stamp store would keep nothing, and the finds below would miss for the wrong
    // reason.
    backdate(root / "a.txt", 10);
    const platform::FileStamp stamp = platform::fileStamp(root / "a.txt");
    platform::StampedMemo<int> memo(2);
    memo.store("a", stamp, 1);
    memo.store("b", stamp, 2);
    memo.store("b", stamp, 3);  // an update takes no room
    EXPECT_EQ(memo.find("a", stamp).value_or(0), 1);
    memo.store("c", stamp, 4);
    EXPECT_FALSE(memo.find("a", stamp));
    EXPECT_EQ(memo.find("c", stamp).value_or(0), 4);
}

// The readers that remember see every change, whoever made it.
TEST(RememberingReaders, SeeEveryChange) {
    TempFolder root("memo");
    const std::string file = root / "leidian.vbox";
    root.write("leidian.vbox", "hostport=\"5555\"");
    backdate(file, 10);
    EXPECT_EQ(readInstanceFile(file), "hostport=\"5555\"");
    // The first read may fill the memo and this one may be answered from it; both must give the
    // file's text.
    EXPECT_EQ(readInstanceFile(file), "hostport=\"5555\"");
    // 5555 and 5556 are equally long, so the size cannot betray the change.
    root.write("leidian.vbox", "hostport=\"5556\"");
    EXPECT_EQ(readInstanceFile(file), "hostport=\"5556\"");
    platform::deleteFile(file);
    EXPECT_EQ(readInstanceFile(file), "");

    const std::string ini = root / "t.ini";
    // The file does not exist yet. If its absence is remembered here, the write on the next line
    // must still be seen.
    EXPECT_EQ(platform::readIniValueOr(ini, "mnq", "k", "-1"), "-1");
    ASSERT_TRUE(platform::writeIniValue(ini, "mnq", "k", "1"));
    EXPECT_EQ(platform::readIniValueOr(ini, "mnq", "k", "-1"), "1") << "our own write, at once";
    // Once aged, the file can be remembered by the next read, so the write of 0 has a stored 1 to
    // displace.
    backdate(ini, 10);
    EXPECT_EQ(platform::readIniValueOr(ini, "mnq", "k", "-1"), "1");
    ASSERT_TRUE(platform::writeIniValue(ini, "mnq", "k", "0"));
    EXPECT_EQ(platform::readIniValueOr(ini, "mnq", "k", "-1"), "0");
    EXPECT_EQ(platform::readIniValueOr(ini, "mnq", "other", "-1"), "-1");
}

TEST(RememberingReaders, DiskImageOfAChangedFolder) {
    TempFolder root("memo");
    // The product state is shared by the whole process, so it is cleared before use and again at
    // the end, or the folder set here would reach other tests.
    productState().reset();
    productState().setLdInstallDir(root / "ld\\");
    productState().setSelectedKind(kLdPlayerName, "ld");
    root.makeFolders("ld\\vms\\leidian0");
    // An aged folder lets the finding of no image be remembered; creating data.vmdk then gives the
    // folder a new time.
    backdate(root / "ld\\vms\\leidian0", 10);
    int seconds = 0;
    getInstanceUptime("leidian0", seconds);
    EXPECT_EQ(seconds, 0) << "no image yet";
    root.write("ld\\vms\\leidian0\\data.vmdk", "x");
    backdate(root / "ld\\vms\\leidian0\\data.vmdk", 3605);
    getInstanceUptime("leidian0", seconds);
    // The uptime is counted from the last write of the image. Time goes on while the test runs, so
    // 3605 is a lower bound.
    EXPECT_GE(seconds, 3605);
    productState().reset();
}

// A scripted lock test and clock.
struct Script {
    std::vector<std::string> tested;
    bool lockedNow = false;
    std::uint64_t nowMs = 1000000;
    // Both callbacks hold the address of this Script, so it must not be copied or moved. The
    // members they read are declared before the watch and so exist when it is built.
    DiskLockWatch watch{[this](const std::string& path) {
                            tested.push_back(path);
                            return lockedNow;
                        },
                        [this] { return nowMs; }};
};

TEST(DiskLockWatch, TestsAgainOnlyWhereTheResultCanDiffer) {
    TempFolder root("watch");
    const std::string image = root / "data.vmdk";
    root.write("data.vmdk", "x");
    backdate(image, 600);

    Script s;
    EXPECT_FALSE(s.watch.locked(image));
    EXPECT_FALSE(s.watch.locked(image));
    EXPECT_EQ(s.tested.size(), 1u) << "a free image with an old, unchanged stamp needs no new test";

    root.write("data.vmdk", "xy");  // a start stamps the image
    // The size goes from 1 to 2 and the age from 600 to 300 seconds, so the free result remembered
    // for the old stamp no longer applies.
    backdate(image, 300);
    s.lockedNow = true;
    EXPECT_TRUE(s.watch.locked(image));
    EXPECT_TRUE(s.watch.locked(image));
    s.lockedNow = false;
    EXPECT_FALSE(s.watch.locked(image)) << "a lock is tested every time: a stop leaves no trace";
    // One test came from the free image, two from the locked one and one found it released, which
    // makes four.
    EXPECT_EQ(s.tested.size(), 4u);

    EXPECT_FALSE(s.watch.locked(image));
    EXPECT_EQ(s.tested.size(), 4u);
    // The image stays as it was, so the passing of kRecheckMs on the scripted clock is the sole
    // cause of the new test.
    s.nowMs += DiskLockWatch::kRecheckMs;
    s.lockedNow = true;
    EXPECT_TRUE(s.watch.locked(image)) << "every free image is tested again in time";
}

TEST(DiskLockWatch, AnImageWrittenLatelyIsAlwaysTested) {
    TempFolder root("watch");
    const std::string image = root / "data.vmdk";
    root.write("data.vmdk", "x");
    // Half the limit keeps the image well inside the fresh period even if the test runs slowly.
    backdate(image, DiskLockWatch::kFreshWriteSeconds / 2);
    Script s;
    s.watch.locked(image);
    s.watch.locked(image);
    EXPECT_EQ(s.tested.size(), 2u) << "a start may stamp the image before it takes the lock";
}

}  // namespace
