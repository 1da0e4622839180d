// What the device controller builds and reads without running a tool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "device/adb_device.h"
#include "device/adb_text.h"
#include "platform/tool_runs.h"

namespace {

// Checks the command lines the device controller builds and the tool output it parses, using fixed
// texts so that no device is needed. The command cases attach an AdbDevice to an address, ask it
// for a plan and compare the resulting lines character by character, with this path as the output
// file. The remaining cases hand sample output straight to the parsing functions. The LDPlayer
// folder comes from the shared productState(), so the fixture resets it around each command case.
const std::string kTemp = "C:\\T\\mnq1.tmp";

// Adds the interpreter and the redirection, so a planned command X is compared as cmd /c "X >
// C:\T\mnq1.tmp".
std::string line(const std::string& command) {
    return platform::captureCommandLine(command, kTemp);
}

// The match is the plain text "shell " with its blank, not a whole word: "myshell cat" loses its
// middle and becomes "mycat", while "shellx" and "Shell input" stay as they are.
TEST(RemoveShellWords, RemovesEveryLowerCaseShellAndBlank) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"shell dumpsys activity | findstr mFocusedActivity", "dumpsys activity | findstr mFocusedActivity"},
        {"shell input tap 1 2", "input tap 1 2"},
        {"Shell input tap 1 2", "Shell input tap 1 2"},
        {"shell shell x", "x"},
        {"push a shell b", "push a b"},
        {"shellx", "shellx"},
        {"myshell cat", "mycat"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(removeShellWords(c.in), c.out) << c.in;
}

// Each case gets a new fixture and with it a newly created device. Only productState() outlives a
// case, hence the reset on both sides.
class CommandPlanTest : public ::testing::Test {
protected:
    void SetUp() override { productState().reset(); }
    void TearDown() override { productState().reset(); }
    AdbDevice device;
};

TEST_F(CommandPlanTest, CreationAddressesLoopbackWithTheProgramsAdb) {
    EXPECT_EQ(device.host(), "127.0.0.1");
    EXPECT_EQ(device.port(), "");
    EXPECT_FALSE(device.inLdMode());
    const std::string suffix = "\\adb\\adb.exe";
    // Checked first because the subtraction below is unsigned and would wrap for a shorter path.
    ASSERT_GT(device.tool().size(), suffix.size());
    EXPECT_EQ(device.tool().substr(device.tool().size() - suffix.size()), suffix);
}

TEST_F(CommandPlanTest, LinesOfEachMode) {
    productState().setLdInstallDir("C:\\LD\\");
    const std::string adb = "\"" + device.tool() + "\"";
    const struct {
        const char* what;
        std::function<void(AdbDevice&)> address;
        std::string command, connectLine, commandLine;
    } cases[] = {
        {"port: connect, then the command addressed to host:port",
         [](AdbDevice& d) { d.attach("127.0.0.1", "21503"); }, "shell input tap 100 5",
         "cmd /c \"" + adb + " connect 127.0.0.1:21503 > " + kTemp + "\"",
         "cmd /c \"" + adb + " -s 127.0.0.1:21503 shell input tap 100 5 > " + kTemp + "\""},
        {"LDPlayer: the index, every \"shell \" gone",
         [](AdbDevice& d) { d.attach("127.0.0.1", "", true, "2"); },
         "shell dumpsys activity | findstr mFocusedActivity", "",
         "cmd /c \"\"C:\\LD\\ld.exe\" -s 2 dumpsys activity | findstr mFocusedActivity > " + kTemp + "\""},
        {"quoted argument reaches the tool inside one more pair",
         [](AdbDevice& d) { d.attach("127.0.0.1", "62001"); }, "install -r \"C:\\my apps\\a b.apk\"",
         "cmd /c \"" + adb + " connect 127.0.0.1:62001 > " + kTemp + "\"",
         "cmd /c \"" + adb + " -s 127.0.0.1:62001 install -r \"C:\\my apps\\a b.apk\" > " + kTemp + "\""},
    };
    for (const auto& c : cases) {
        AdbDevice d = device;
        c.address(d);
        const auto plan = d.planCommand(c.command);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->connect.empty() ? "" : line(plan->connect), c.connectLine) << c.what;
        EXPECT_EQ(line(plan->command), c.commandLine) << c.what;
    }
}

TEST_F(CommandPlanTest, TemporaryPathWithBlanksIsQuoted) {
    device.attach("127.0.0.1", "5555");
    const auto plan = device.planCommand("shell input tap 1 2");
    ASSERT_TRUE(plan);
    // Here the path has blanks and gets its own quotes, while kTemp has none and stays bare. The
    // outermost pair is needed because cmd /c strips the first and last quote of such a line,
    // which would otherwise break the quoted tool path.
    EXPECT_EQ(platform::captureCommandLine(plan->command, "C:\\My Temp\\m.tmp"),
              "cmd /c \"\"" + device.tool() + "\" -s 127.0.0.1:5555 shell input tap 1 2 > \"C:\\My Temp\\m.tmp\"\"");
}

// These lines start the tool directly. With no interpreter in between, a bar or a redirection sign
// in the command would have no special meaning on this computer.
TEST_F(CommandPlanTest, ExecLinesHaveNoInterpreterAndNoRedirection) {
    device.attach("127.0.0.1", "5555");
    const auto plan = device.planExec("shell input tap 1 2");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->connect, "\"" + device.tool() + "\" connect 127.0.0.1:5555");
    EXPECT_EQ(plan->command, "\"" + device.tool() + "\" -s 127.0.0.1:5555 shell input tap 1 2");
}

TEST_F(CommandPlanTest, AddressesOfNoOneDeviceOrThatCouldBecomeCommandsAreRefused) {
    const struct {
        const char* what;
        std::string host, port;
        bool ld;
        std::string index;
    } cases[] = {
        {"port with a command", "127.0.0.1", "5555 & calc", false, ""},
        {"port with letters", "127.0.0.1", "55a5", false, ""},
        {"negative port", "127.0.0.1", "-1", false, ""},
        {"host with a blank", "127.0.0.1 x", "5555", false, ""},
        {"host with a bar", "a|b", "5555", false, ""},
        // adb would take any device of that host.
        {"no port", "127.0.0.1", "", false, ""},
        {"no port, the host a whole serial", "127.0.0.1:5555", "", false, ""},
        {"empty host", "", "5555", false, ""},
        {"LDPlayer index with a command", "127.0.0.1", "", true, "1 & calc"},
        {"LDPlayer empty index", "127.0.0.1", "", true, ""},
    };
    for (const auto& c : cases) {
        AdbDevice d = device;
        d.attach(c.host, c.port, c.ld, c.index);
        EXPECT_FALSE(d.planCommand("shell input tap 1 2")) << c.what;
        EXPECT_FALSE(d.planExec("shell input tap 1 2")) << c.what;
        EXPECT_FALSE(d.checkCommand()) << c.what;
        EXPECT_EQ(d.runCommand("shell input tap 1 2"), "") << c.what;
        EXPECT_FALSE(d.checkConnected()) << c.what;
    }
}

TEST_F(CommandPlanTest, CheckLines) {
    productState().setLdInstallDir("C:\\LD\\");
    AdbDevice d = device;
    d.attach("127.0.0.1", "5555");
    EXPECT_EQ(*d.checkCommand(), "\"" + device.tool() + "\" connect 127.0.0.1:5555 > ");
    d.attach("127.0.0.1", "", true, "4");
    EXPECT_EQ(*d.checkCommand(), "\"C:\\LD\\ld.exe\" -s 4 a > ");
    EXPECT_EQ(d.devicesCommand(), "\"C:\\LD\\ld.exe\" devices > ");
}

// Leaving LDPlayer mode brings back the program's adb but not an empty index: "3" survives the
// second attach, so inLdMode, not the index, tells the mode.
TEST_F(CommandPlanTest, AttachSwitchesToolAndKeepsTheOldIndex) {
    device.attach("127.0.0.1", "", true, "3");
    EXPECT_EQ(device.tool(), "ld.exe");  // no LDPlayer installation found
    EXPECT_TRUE(device.inLdMode());
    device.attach("127.0.0.1", "5557");
    EXPECT_FALSE(device.inLdMode());
    EXPECT_EQ(device.index(), "3");
    EXPECT_EQ(device.tool(), AdbDevice().tool());
}

// The cases above work on copies of the device, so a field lost in copying would change their
// lines as well.
TEST_F(CommandPlanTest, CopyHoldsEveryField) {
    device.attach("10.0.0.2", "5559", true, "7");
    device.setSharedPicturesDir("C:\\P\\");
    device.enableDebug();
    const AdbDevice copy = device;
    EXPECT_EQ(copy.host(), "10.0.0.2");
    EXPECT_EQ(copy.port(), "5559");
    EXPECT_EQ(copy.tool(), device.tool());
    EXPECT_TRUE(copy.inLdMode());
    EXPECT_EQ(copy.index(), "7");
    EXPECT_EQ(copy.picturesDir(), "C:\\P\\");
    EXPECT_TRUE(copy.debugging());
}

// The text between the braces is split at single blanks and the third piece is taken: "41e2 u0
// com.a/.Main t7" gives com.a/.Main. A double blank adds an empty piece, so "41e2", "" and "u0"
// make u0 the third.
TEST(FocusedComponent, ThirdWordBetweenTheBraces) {
    const struct {
        const char* what;
        std::string output, component;
    } cases[] = {
        {"one line", "  mFocusedActivity: ActivityRecord{41e2 u0 com.a/.Main t7}\r\n", "com.a/.Main"},
        {"full activity name", "mFocusedActivity: ActivityRecord{1 u0 com.a/com.a.ui.Main t1}", "com.a/com.a.ui.Main"},
        {"two words only", "mFocusedActivity: ActivityRecord{41e2 u0}\r\n", ""},
        {"no record", "mFocusedActivity: null\r\n", ""},
        {"no closing brace", "mFocusedActivity: ActivityRecord{41e2 u0 com.a/.Main t7\r\n", ""},
        {"empty output", "", ""},
        {"double blank counts as an empty word", "ActivityRecord{41e2  u0 com.a/.Main t7}", "u0"},
        {"first record wins", "ActivityRecord{1 u0 com.a/.A t1}\r\nActivityRecord{2 u0 com.b/.B t2}", "com.a/.A"},
    };
    for (const auto& c : cases) EXPECT_EQ(focusedComponentFrom(c.output), c.component) << c.what;
}

// The component runs from after "cmp=" up to the closing brace, so the blank before the brace
// stays in the result. Without "cmp=" the result is empty.
TEST(FocusedComponent, ActivitiesAnswerKeepsTheTextBeforeTheBrace) {
    EXPECT_EQ(componentFromActivities("Intent { act=android.intent.action.MAIN cmp=com.a/.Main }\r\n"), "com.a/.Main ");
    EXPECT_EQ(componentFromActivities("Intent { act=android.intent.action.MAIN }"), "");
}

TEST(DeviceSerials, OnlyTwoPartLinesInTheDeviceState) {
    // The old entry proves that the list is replaced, not extended.
    std::vector<std::string> serials = {"stale"};
    const std::string output = "List of devices attached\r\nemulator-5554\tdevice\r\n127.0.0.1:62001\toffline\r\n"
                               "a\tb\tdevice\r\n127.0.0.1:21503\tdevice\r\n\r\n";
    // Lines are split at tabs and kept only with exactly two parts, the second being "device". The
    // heading has one part, the third sample line has three and the offline one has another state,
    // which leaves 2.
    EXPECT_EQ(parseDeviceSerials(output, serials), 2);
    EXPECT_EQ(serials, (std::vector<std::string>{"emulator-5554", "127.0.0.1:21503"}));
    EXPECT_EQ(parseDeviceSerials("", serials), 0);
    EXPECT_TRUE(serials.empty());
    // Only CR LF ends a line: with LF alone the last line ends in a line feed.
    EXPECT_EQ(parseDeviceSerials("emulator-5554\tdevice\n", serials), 0);
}

// The slash is added even when a part is missing, so unusable output gives "com.a/" or "/" and
// never an empty text.
TEST(ApkComponent, PackageAndFirstActivityName) {
    const struct {
        std::string badging, component;
    } cases[] = {
        {"package: name='com.a' versionCode='1'\r\nlaunchable-activity: name='com.a.Main'  label=''\r\n",
         "com.a/com.a.Main"},
        {"package: name='com.a'\r\n", "com.a/"},
        {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(apkComponentFrom(c.badging), c.component);
}

// A text containing a quote is refused with an empty result, not escaped, so a caller can tell by
// testing for empty.
TEST(QuotedArgument, RefusesTextsWithQuotes) {
    EXPECT_EQ(quotedArgument("C:\\a b\\c.apk"), "\"C:\\a b\\c.apk\"");
    EXPECT_EQ(quotedArgument("a\"b"), "");
}

// The cookie header exists only for a non-empty cookie and then moves the others back by one, so
// the positions 1 to 3 checked at the end hold only without a cookie.
TEST(ScriptEngineHeaders, FixedOrderWithTheCookieFirst) {
    auto names = [](const std::string& cookie) {
        std::vector<std::string> out;
        for (const auto& h : scriptEngineHeaders(cookie)) out.push_back(h.first);
        return out;
    };
    EXPECT_EQ(names(""), (std::vector<std::string>{"auth", "Connection", "User-Agent", "TE"}));
    EXPECT_EQ(names("sid=1"), (std::vector<std::string>{"Cookie", "auth", "Connection", "User-Agent", "TE"}));
    const auto headers = scriptEngineHeaders("");
    // HTTP wants a TE header to be named in Connection too, which is why the value lists both
    // words.
    EXPECT_EQ(headers[1].second, "close, TE");
    EXPECT_EQ(headers[2].second, "LuaSocket 3.0-rc1");
    EXPECT_EQ(headers[3].second, "trailers");
}

}  // namespace
