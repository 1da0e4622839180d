/*
 * Checks the choice of a top-level window by module name, class and title part, the class filter
 * for child windows, and the parameter strings for two emulator products. The matching runs on a
 * fixed list of windows and a lookup from process id to module name, so its results don't depend
 * on what is open on the machine.
 */
#include "catalogue/window_search.h"

#include <gtest/gtest.h>

#include <map>

#include "catalogue/product_ldplayer.h"
#include "catalogue/product_nox.h"

namespace {

// Z order top first, as EnumWindows gives it.
const std::vector<WindowRecord> kDesktop = {
    {101, 7, 1, "Notepad", "雷电模拟器 - 记事本"},
    {102, 8, 2, "LDPlayerMainFrame", "雷电模拟器-1"},
    {103, 9, 3, "LDPlayerMainFrame", "雷电模拟器"},
    {104, 10, 4, "Qt5QWindowIcon", "Game Box"},
    {105, 11, 5, "qt5qwindowicon", "game box"},
};

// Processes 8 and 9 share a module name, as do 10 and 11, so the rows must tell those windows
// apart by class, title or Z order.
const std::map<unsigned, std::string> kModules = {
    {7, "notepad.exe"}, {8, "dnplayer.exe"}, {9, "dnplayer.exe"}, {10, "MEmu.exe"}, {11, "MEmu.exe"}};

// Passed to matchTopWindow as its lookup; an unknown process id gives an empty name.
std::string moduleOf(unsigned pid) {
    auto it = kModules.find(pid);
    return it == kModules.end() ? "" : it->second;
}

TEST(WindowSearch, TopWindowMatching) {
    // An empty field sets no condition, and -1 means no window passed. For the first row 102 and
    // 103 both fit and 102 lies higher; 101 has the title part too but fails on module and class.
    struct Case {
        const char* what;
        std::string exe, cls, title;
        platform::WindowHandle expected;
    } cases[] = {
        {"first in Z order wins", "dnplayer.exe", "LDPlayerMainFrame", "雷电模拟器", 102},
        {"title part anywhere", "dnplayer.exe", "LDPlayerMainFrame", "模拟器-1", 102},
        {"module name is exact", "DNPLAYER.EXE", "LDPlayerMainFrame", "雷电", -1},
        {"class is exact", "MEmu.exe", "qt5qwindowicon", "", 105},
        {"title is case-sensitive", "MEmu.exe", "Qt5QWindowIcon", "game", -1},
        {"title alone", "", "", "记事本", 101},
        {"no title part: first of process and class", "MEmu.exe", "Qt5QWindowIcon", "", 104},
        {"nothing passes", "dnplayer.exe", "Notepad", "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchTopWindow(kDesktop, c.exe, c.cls, c.title, moduleOf), c.expected) << c.what;
    }
}

TEST(WindowSearch, NothingGivenFindsNothing) {
    // With no condition at all the answer must be -1, not whichever window is on top.
    EXPECT_EQ(findTopWindow(), -1);
}

TEST(WindowSearch, ChildClassFilter) {
    // Unlike the class of a top-level window, the filter ignores case and outer blanks, and a
    // blank filter selects every child.
    struct Case {
        const char* className;
        const char* filter;
        bool selected;
    } cases[] = {
        {"Qt5QWindowIcon", "qt5qwindowicon", true},
        {"Qt5QWindowIcon", "Qt5QWindow", false},  // equality, not a substring
        {"Button", "", true},
        {"Button", "   ", true},
        {"Button", " button ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(childMatchesFilter(c.className, c.filter), c.selected) << c.className << "/" << c.filter;
    }
}

TEST(LaunchParameters, ProductForms) {
    // The prefix leidian is cut off and the rest becomes the index, unchecked: abc has no prefix
    // and passes through whole.
    EXPECT_EQ(ldLaunchParameters("leidian0"), "index=0");
    EXPECT_EQ(ldLaunchParameters("leidian12"), "index=12");
    EXPECT_EQ(ldLaunchParameters("abc"), "index=abc");
    EXPECT_EQ(ldWindowTitlePart("雷电模拟器-0"), "雷电模拟器");
    // Taking -0 out of the name leaves the 1 behind it, so 测试-01 becomes 测试1.
    EXPECT_EQ(ldWindowTitlePart("测试-01"), "测试1");
    EXPECT_EQ(noxLaunchParameters("Nox_1", ""), "-clone:Nox_1 -package:");
    EXPECT_EQ(noxQuitParameters("Nox_1"), "-clone:Nox_1 -quit");
}

}  // namespace
