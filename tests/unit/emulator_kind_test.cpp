/*
 * Checks the table of emulator products, the text rules that turn registry values into install
 * folders, and the detection and selection that store their results in the shared product state.
 * The text rules are tested on plain strings, detection against a temporary folder with empty
 * program files. The state is reset around each detection test, because a folder once stored stays
 * until something replaces it.
 */
#include "catalogue/emulator_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/product_ldplayer.h"
#include "catalogue/product_memu.h"
#include "catalogue/product_nox.h"
#include "temp_folder.h"

namespace {

TEST(EmulatorKinds, LookupsByEachCode) {
    // By reference, because the lookups are compared by address: they must return the table's own
    // entry, and a copy would never match.
    for (const EmulatorKindInfo& info : kEmulatorKinds) {
        EXPECT_EQ(findKindBySettingCode(info.settingCode), &info);
        EXPECT_EQ(findKindByDisplayName(info.displayName), &info);
        EXPECT_EQ(findKindByApiTypeNumber(info.apiTypeNumber), &info);
        EXPECT_EQ(&emulatorKindInfo(info.kind), &info);
    }
    EXPECT_STREQ(emulatorKindInfo(EmulatorKind::Nox).taskFileKey, "yeshen");
    EXPECT_STREQ(emulatorKindInfo(EmulatorKind::Memu).menuItem, "逍遥模拟器");
    // Unknown texts give null and not some default product, so a caller has to check the result.
    for (const char* other : {"", "LD", "雷电模拟器", "0", "4"}) {
        EXPECT_EQ(findKindBySettingCode(other), nullptr) << other;
        EXPECT_EQ(findKindByDisplayName(other), nullptr) << other;
        EXPECT_EQ(findKindByApiTypeNumber(other), nullptr) << other;
    }
}

TEST(DetectionText, RegistryValuesToFolders) {
    // Each rule removes one fixed ending: the icon name for memu, the program with its three
    // arguments for nox. A value without that text comes back unchanged. In the quoted case the
    // closing quote stands between Nox.exe and %1, so the text does not match.
    const struct {
        std::string value, memu, nox;
    } cases[] = {
        {"D:\\MEmu\\apk.ico", "D:\\MEmu\\", "D:\\MEmu\\apk.ico"},
        {"D:\\MEmu\\apk.ico,0", "D:\\MEmu\\,0", "D:\\MEmu\\apk.ico,0"},  // an icon index stays
        {"D:\\Nox\\bin\\Nox.exe %1 %2 %3", "D:\\Nox\\bin\\Nox.exe %1 %2 %3", "D:\\Nox\\"},
        {"\"D:\\Nox\\bin\\Nox.exe\" %1 %2 %3", "\"D:\\Nox\\bin\\Nox.exe\" %1 %2 %3",
         "\"D:\\Nox\\bin\\Nox.exe\" %1 %2 %3"},  // quoted program: nothing to remove
        {"D:\\APK.ICO", "D:\\APK.ICO", "D:\\APK.ICO"},  // case-sensitive
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memuFolderFromIconValue(c.value), c.memu) << c.value;
        EXPECT_EQ(noxFolderFromCommandValue(c.value), c.nox) << c.value;
    }
    EXPECT_EQ(ldConfigDirFor("bob"), "C:\\Users\\bob\\AppData\\Roaming\\ChangZhi2\\config\\");
    // An empty user name is not caught: the path just gets two separators in a row.
    EXPECT_EQ(ldConfigDirFor(""), "C:\\Users\\\\AppData\\Roaming\\ChangZhi2\\config\\");
}

class Detection : public ::testing::Test {
protected:
    void SetUp() override { productState().reset(); }
    void TearDown() override { productState().reset(); }
    TempFolder root{"detect"};
};

TEST_F(Detection, FolderIsTakenOnlyWhenTheProgramIsRightBehindIt) {
    root.write("ld\\dnmultiplayer.exe", "");
    root.write("memu\\MEmu.exe", "");
    root.write("nox\\bin\\Nox.exe", "");
    // The program name is joined straight onto the folder, so this looks for "lddnmultiplayer.exe"
    // and finds nothing until the separator is added.
    const std::string ld = root / "ld";  // no trailing separator

    EXPECT_EQ(applyLdDetection("bob", ld), 0);
    EXPECT_EQ(productState().ldInstallDir(), "");
    EXPECT_EQ(productState().ldConfigDir(), ldConfigDirFor("bob"));  // set whether found or not
    EXPECT_EQ(applyLdDetection("bob", ld + "\\"), 1);
    EXPECT_EQ(productState().ldInstallDir(), ld + "\\");

    EXPECT_EQ(applyMemuDetection(root / "memu\\apk.ico"), 1);
    EXPECT_EQ(productState().memuInstallDir(), root / "memu\\");
    // Taking out the icon name leaves "memu\,0", and no program lies behind that, so detection
    // reports 0.
    EXPECT_EQ(applyMemuDetection(root / "memu\\apk.ico,0"), 0);
    EXPECT_EQ(productState().memuInstallDir(), root / "memu\\");  // a failed detection keeps the folder

    // The ending is cut back to the nox folder, and the program is then looked for in its bin
    // folder. The user name is stored along with it.
    EXPECT_EQ(applyNoxDetection("eve", root / "nox\\bin\\Nox.exe %1 %2 %3"), 1);
    EXPECT_EQ(productState().noxInstallDir(), root / "nox\\");
    EXPECT_EQ(productState().windowsUserName(), "eve");
}

TEST_F(Detection, SelectionSetsNameAndKeyAndKeepsOtherFolders) {
    // Invented folders that exist nowhere, so that a selection which cleared or replaced them
    // would be noticed.
    productState().setNoxInstallDir("N:\\nox\\");
    productState().setMemuInstallDir("M:\\memu\\");
    selectEmulatorKind(kLdPlayerName);
    EXPECT_EQ(getSelectedKindName(), "雷电");
    EXPECT_EQ(getSelectedKindKey(), "leidian");
    // The config folder depends only on the user name, so it is set even when no installation is
    // found.
    EXPECT_EQ(productState().ldConfigDir(), ldConfigDirFor(getWindowsUserName()));
    selectEmulatorKind(kNoxName);
    EXPECT_EQ(getSelectedKindKey(), "yeshen");
    selectEmulatorKind(kMemuName);
    EXPECT_EQ(getSelectedKindName(), "逍遥");
    EXPECT_EQ(getSelectedKindKey(), "xiaoyao");
#ifndef _WIN32
    // The host has no registry, so nothing is found: the folders stay as they were.
    EXPECT_EQ(productState().noxInstallDir(), "N:\\nox\\");
    EXPECT_EQ(productState().memuInstallDir(), "M:\\memu\\");
#endif
}

}  // namespace
