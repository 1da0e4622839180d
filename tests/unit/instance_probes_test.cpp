/*
 * Checks how the probes derive an instance's running state and uptime from the disk images under
 * the selected product's install folder. The cases create files in a temporary root, select a
 * product kind and then ask the probes by instance name. The product state is shared by the whole
 * process, so the fixture resets it before and after each case.
 */
#include "catalogue/instance_probes.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/emulator_kind.h"
#include "core/time_utils.h"
#include "backdate.h"
#include "temp_folder.h"

namespace {

class Probes : public ::testing::Test {
protected:
    // Sets the three install folders but selects no kind. A case that needs a product must call
    // setSelectedKind itself.
    void SetUp() override {
        productState().reset();
        productState().setLdInstallDir(root / "ld\\");
        productState().setMemuInstallDir(root / "memu\\");
        productState().setNoxInstallDir(root / "nox\\");
    }
    void TearDown() override { productState().reset(); }

    TempFolder root{"probes"};
};

// The folder and its image are in place, so only the missing selection can make the answer false.
TEST_F(Probes, NoProductMeansNothingRuns) {
    root.write("ld\\vms\\leidian0\\a.vmdk", "x");
    EXPECT_FALSE(isInstanceRunning("leidian0"));
}

TEST_F(Probes, DiskImageDecidesForLdPlayerAndMemu) {
    root.makeFolders("ld\\vms\\leidian0");                      // no image
    root.write("ld\\vms\\leidian1\\leidian.vbox", "x");         // only other files
    root.write("ld\\vms\\leidian2\\sdcard.vmdk", "x");          // image nobody holds
    root.write("memu\\MemuHyperv VMs\\MEmu\\MEmu.vmdk", "x");
    productState().setSelectedKind(kLdPlayerName, "leidian");
    // leidian9 has no folder at all, which must give the same answer as a folder without an image.
    for (const char* name : {"leidian0", "leidian1", "leidian2", "leidian9"}) {
        EXPECT_FALSE(isInstanceRunning(name)) << name;
    }
    productState().setSelectedKind(kMemuName, "xiaoyao");
    EXPECT_FALSE(isInstanceRunning("MEmu"));
}

// No file is written here: for this kind the answer is true even for a name that does not exist.
TEST_F(Probes, NoxAlwaysRuns) {
    productState().setSelectedKind(kNoxName, "yeshen");
    EXPECT_TRUE(isInstanceRunning("Nox"));
    EXPECT_TRUE(isInstanceRunning("no-such-instance"));
}

TEST_F(Probes, UptimeCountsFromTheImagesLastWrite) {
    root.write("nox\\bin\\BignoxVMS\\Nox_1\\a.vmdk", "x");
    backdate(root / "nox\\bin\\BignoxVMS\\Nox_1\\a.vmdk", 3605);
    productState().setSelectedKind(kNoxName, "yeshen");
    int seconds = -1;
    const std::string text = getInstanceUptime("Nox_1", seconds);
    // A slow machine may cross a second or two between the write and the read.
    EXPECT_GE(seconds, 3605);
    EXPECT_LE(seconds, 3610);
    // Compared with the text for the measured seconds, not with a fixed 01:00:05, because the
    // value may have moved on by then.
    EXPECT_EQ(text, uptimeText(seconds));
}

TEST_F(Probes, UptimeWithoutAnImageIsZero) {
    root.makeFolders("nox\\bin\\BignoxVMS\\Nox_2");
    productState().setSelectedKind(kNoxName, "yeshen");
    // Starts at -1 so that the 0 below proves the probe sets the value even when it finds no
    // image.
    int seconds = -1;
    EXPECT_EQ(getInstanceUptime("Nox_2", seconds), "00:00:00");
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(getInstanceUptime("missing-folder", seconds), "00:00:00");
}

#ifdef _WIN32
// The file stays the same throughout; only the open handle changes the answer, and closing it
// changes the answer back.
TEST_F(Probes, ImageHeldWithoutSharingMeansRunning) {
    const std::string image = root / "ld\\vms\\leidian0\\data.vmdk";
    root.write("ld\\vms\\leidian0\\data.vmdk", "x");
    productState().setSelectedKind(kLdPlayerName, "leidian");
    EXPECT_FALSE(isInstanceRunning("leidian0"));
    // Share mode 0 makes other attempts to open the image fail for as long as this handle is open.
    HANDLE held = CreateFileW(platform::widen(image).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(isInstanceRunning("leidian0"));
    CloseHandle(held);
    EXPECT_FALSE(isInstanceRunning("leidian0"));
}
#endif

}  // namespace
