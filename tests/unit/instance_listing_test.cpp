#include "catalogue/instance_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "catalogue/product_ldplayer.h"
#include "catalogue/product_memu.h"
#include "catalogue/product_nox.h"
#include "temp_folder.h"

namespace {

// Config text is UTF-8, hence the u8 literals, while titles are expected in GBK like the plain
// ones. The default title is a fixed prefix, a dash and whatever follows leidian in the instance
// name, so leidian12 ends in -12.
TEST(LdTitleFromConfig, Cases) {
    const struct {
        const char* what;
        std::string config, name, expected;
    } cases[] = {
        {"player name, UTF-8 to GBK", utf8(u8"{\"statusSettings.playerName\":\"雷电一号\"}"), "leidian0", "雷电一号"},
        {"blank after the colon", utf8(u8"{\r\n  \"statusSettings.playerName\": \"abc\"\r\n}"), "leidian0", "abc"},
        {"blanks inside the name go", "{\"statusSettings.playerName\":\"my phone 2\"}", "leidian0", "myphone2"},
        {"no player name: default", "{\"statusSettings.other\":\"x\"}", "leidian3", "雷电模拟器-3"},
        {"empty player name: default", "{\"statusSettings.playerName\":\"\"}", "leidian12", "雷电模拟器-12"},
        {"no file text: default", "", "leidian0", "雷电模拟器-0"},
        {"a name without leidian is its own title", "", "mybox", "mybox"},
        {"the listing keeps leidian in a player name", "{\"statusSettings.playerName\":\"leidianX\"}", "leidian0",
         "leidianX"},
    };
    for (const auto& c : cases) EXPECT_EQ(ldTitleFromConfig(c.config, c.name), c.expected) << c.what;
}

// Only a closed, all-digit value counts as a port. A value that breaks off or holds other
// characters gives an empty string, not its leading digits.
TEST(FirstHostPort, Cases) {
    const struct {
        const char* what;
        std::string text, expected;
    } cases[] = {
        {"first of several", "<Forwarding hostport=\"5555\" guestport=\"5555\"/><Forwarding hostport=\"5556\"/>",
         "5555"},
        {"none", "<Forwarding guestport=\"5555\"/>", ""},
        {"empty", "<Forwarding hostport=\"\"/>", ""},
        {"not a number is no port", "<Forwarding hostport=\"1&calc\"/>", ""},
        {"unclosed", "<Forwarding hostport=\"5555", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(firstHostPort(c.text), c.expected) << c.what;
}

// The search finds 5555 first and then goes back to the nearest hostport, so the first row gives
// 62001 and not 1234. At most five bytes are taken after the quote. The two literals of the last
// row join into hostport="625555, where 5555 starts after 62 and the five bytes taken are 62555.
TEST(NoxPortFromMachine, Cases) {
    const struct {
        const char* what;
        std::string text, expected;
    } cases[] = {
        {"hostport before the guest port 5555",
         "<Forwarding name=\"a\" hostport=\"1234\" guestport=\"80\"/>"
         "<Forwarding name=\"port2\" hostport=\"62001\" guestport=\"5555\"/>",
         "62001"},
        {"four digits: the closing quote is not taken", "<F hostport=\"5556\" guestport=\"5555\"/>", "5556"},
        {"no 5555", "<F hostport=\"62001\" guestport=\"80\"/>", ""},
        {"no hostport before 5555", "<F guestport=\"5555\" hostport=\"62001\"/>", ""},
        {"5555 at the very start", "5555 hostport=\"62001\"", ""},
        {"the text ends inside the five bytes", "hostport=\"62" "5555", "62555"},
    };
    for (const auto& c : cases) EXPECT_EQ(noxPortFromMachine(c.text), c.expected) << c.what;
}

TEST(MemuOutputs, MachineListAndTitle) {
    EXPECT_EQ(memuMachineNames("\"MEmu\" {0b5c-11}\r\n\"MEmu_1\" {77aa-12}\r\n"),
              (std::vector<std::string>{"MEmu", "MEmu_1"}));
    EXPECT_TRUE(memuMachineNames("").empty());
    // An error message has no quoted name in it, so a failed command lists no machines.
    EXPECT_TRUE(memuMachineNames("VBoxManage: error: x\r\n").empty());

    EXPECT_EQ(memuTitleFromOutput("Value: 逍遥一号\r\n"), "逍遥一号");
    EXPECT_EQ(memuTitleFromOutput("No value set!\r\n"), "");
    // The title runs up to the line end; output that stops before one gives no title.
    EXPECT_EQ(memuTitleFromOutput("Value: no line end"), "");
}

TEST(NoxEntriesFromList, NamesTitlesAndSuffixes) {
    // The attributes come in either order, and an element with neither id nor name still yields an
    // entry, with both fields empty.
    const std::string xml = utf8(
        u8"<?xml version=\"1.0\"?>\r\n<Instances>\r\n"
        u8"<Instance id=\"Nox_0\" name=\"夜神模拟器\" />\r\n"
        u8"<Instance name=\"刷图2\" id=\"Nox_1\"/>\r\n"
        u8"<Instance id=\"Nox_0_1\" name=\"x\"/>\r\n"
        u8"<Instance bad=\"1\"/>\r\n"
        u8"</Instances>");
    const auto entries = noxEntriesFromList(xml);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Nox");
    EXPECT_EQ(entries[0].title, "夜神模拟器");
    EXPECT_EQ(entries[1].name, "Nox_1");
    EXPECT_EQ(entries[1].title, "刷图2");
    // Nox_0_1 loses its _0 and becomes Nox_1, the name of the entry before it, so names in this
    // list need not be unique.
    EXPECT_EQ(entries[2].name, "Nox_1");  // every "_0", not only a final one
    EXPECT_EQ(entries[3].name, "");
    EXPECT_EQ(entries[3].title, "");
}

TEST(IsSafeInstanceName, Cases) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"MEmu_1", true},       {"Nox", true},           {"", true},         {"逍遥 2 号", true},
        {"a&b(c)", true},       {"\xD5\x7C", true},      // a GBK character whose trail byte is "|"
        {"..", false},          {".", false},            {"..\\..\\x", false}, {"a/b", false},
        {"%PATH%", false},      {"a\"b", false},         {"a\r\nb", false},   {"c:x", false},
        // A lead byte before a byte that is no trail byte stands alone: the quote still counts.
        {"\xDD\" & calc", false}, {"\xDD/x", false},  {"a\xFE", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafeInstanceName(c.name), c.safe) << c.name;
}

TEST(MemuCommands, LinesAndFolder) {
    // Both commands end in a redirection without a target; the path of the output file has to be
    // appended before they can run.
    EXPECT_EQ(memuListCommand(), "MEmuManage.exe list vms>");
    EXPECT_EQ(memuTitleCommand("MEmu_1"), "MEmuManage.exe guestproperty get \"MEmu_1\" name_tag >");
    // The manager's folder lies beside the install folder, so the last path component is replaced,
    // not extended.
    EXPECT_EQ(memuManageFolder("D:\\Microvirt\\MEmu\\"), "D:\\Microvirt\\MEmuHyperv\\");
    EXPECT_EQ(memuManageFolder(""), "");
    EXPECT_EQ(noxListPathFor("张三"), "C:\\Users\\张三\\AppData\\Local\\MultiPlayerManager\\multiplayer.xml");
}

// Listings on small install folders in the file system.
class Listing : public ::testing::Test {
protected:
    // The product state is shared by the whole process. Resetting it on both sides keeps out
    // settings left by earlier tests and stops later ones from seeing paths into this test's
    // folder.
    void SetUp() override { productState().reset(); }
    void TearDown() override { productState().reset(); }
    void select(const char* kind) { productState().setSelectedKind(kind, ""); }

    TempFolder root{"listing"};
};

TEST_F(Listing, NoProductListsNothing) {
    // Old contents show that the three lists are cleared even when no product is selected.
    std::vector<std::string> names{"stale"}, titles{"stale"}, ports{"stale"};
    listInstances(names, titles, ports);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(ports.empty());
}

TEST_F(Listing, LdPlayerFoldersWithMachineFiles) {
    productState().setLdInstallDir(root / "ld\\");
    productState().setLdConfigDir(root / "config\\");
    root.write("ld\\vms\\leidian0\\leidian.vbox", "<Forwarding hostport=\"5555\"/><Forwarding hostport=\"5600\"/>");
    root.makeFolders("ld\\vms\\leidian1");  // no machine file
    root.write("ld\\vms\\leidian2\\leidian.vbox", "<Forwarding hostport=\"5557\"/>");
    root.makeFolders("ld\\vms\\config");  // another sub-folder
    root.write("config\\leidian2.config", utf8(u8"{\"statusSettings.playerName\":\"雷电 二\"}"));
    select(kLdPlayerName);

    auto rows = listInstanceRows();
    // The order in which folders are listed is not guaranteed, so the rows are sorted before they
    // are checked by index.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "leidian0");
    EXPECT_EQ(rows[0].title, "雷电模拟器-0");
    EXPECT_EQ(rows[0].adbPort, "5555");
    EXPECT_EQ(rows[1].name, "leidian2");
    EXPECT_EQ(rows[1].title, "雷电二");
    EXPECT_EQ(rows[1].adbPort, "5557");
}

TEST_F(Listing, LdPlayerTitleForTheCloseCommand) {
    productState().setLdConfigDir(root / "config\\");
    root.write("config\\leidian4.config", "{\"statusSettings.playerName\":\"leidian-work\"}");
    // Unlike the listing, this reader replaces leidian inside a player name with the prefix and a
    // dash, so leidian-work gets two dashes.
    EXPECT_EQ(readLdInstanceTitle("leidian4"), "雷电模拟器--work");
    EXPECT_EQ(readLdInstanceTitle("leidian5"), "雷电模拟器-5");
}

TEST_F(Listing, NoxPortStripsTheNameOfTheCaller) {
    productState().setNoxInstallDir(root.path());
    root.write("bin\\BignoxVMS\\Nox\\Nox.vbox", "<F hostport=\"62001\" guestport=\"5555\"/>");
    // The name is passed by reference and rewritten: Nox_0 loses its suffix, and the machine file
    // is then found under the folder Nox.
    std::string name = "Nox_0";
    EXPECT_EQ(readNoxAdbPort(name), "62001");
    EXPECT_EQ(name, "Nox");
    name = "Nox_1";
    EXPECT_EQ(readNoxAdbPort(name), "");
    EXPECT_EQ(name, "Nox_1");
}

TEST_F(Listing, MemuPortFromTheMachineFile) {
    productState().setMemuInstallDir(root.path());
    root.write("MemuHyperv VMs\\MEmu_1\\MEmu_1.memu", "<Forwarding hostport=\"21513\"/>");
    EXPECT_EQ(readMemuAdbPort("MEmu_1"), "21513");
    EXPECT_EQ(readMemuAdbPort("MEmu_2"), "");
    // A name with parent folders and separators gives no port, even though it spells out a machine
    // that exists.
    EXPECT_EQ(readMemuAdbPort("..\\MemuHyperv VMs\\MEmu_1\\MEmu_1"), "");
}

TEST_F(Listing, FileTextsEndAtTheFirstZeroByte) {
    // The explicit length keeps the zero byte and the two letters after it; without it the string
    // itself would already end at ab.
    root.write("z.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(readInstanceFile(root / "z.txt"), "ab");
    EXPECT_EQ(readInstanceFile(root / "missing.txt"), "");
}

}  // namespace
