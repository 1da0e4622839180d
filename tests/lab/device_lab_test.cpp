// The device controller against the lab: adb.exe, the device simulators,
// findstr in the prefix and the LDPlayer console tool, all through cmd.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/emulator_kind.h"
#include "device/adb_deploy.h"
#include "device/adb_device.h"
#include "lab/device/devsim_protocol.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "tests/support/device_lab_support.h"
#include "tests/support/temp_folder.h"

namespace {

using Entries = std::vector<std::vector<std::string>>;

constexpr int kDevice = 26100;       // booted; tests reset it first
constexpr int kFirstMany = 26101;    // 26101..26120 for the concurrent captures
constexpr int kUnbooted = 26140;     // connects, never boots
constexpr int kNothing = 26199;      // nothing listens
// Set once by the environment and expected to end in a backslash, since the capture test searches
// for a further separator from its length on. With a folder of their own, tests can demand that no
// file is left in it.
std::string privateTemp;

// Gtest runs SetUp once before the first test and TearDown after the last, so every test shares
// one simulator process. State set on a device outlives the test that set it, which is why tests
// reset their device first.
class DeviceLab : public ::testing::Environment {
public:
    void SetUp() override {
        privateTemp = devlab::usePrivateTempFolder("devlab");
        // Deleted so that adbRunsFor reports the runs of this program start only.
        platform::deleteFile(platform::programFolder() + "\\adb\\adb-runs.log");
        sim = devlab::LabProcess(devlab::kLabDeviceFolder + "devicesim.exe 26100-26140");
        ASSERT_TRUE(sim.started()) << "devicesim.exe missing: run scripts/lab-setup.sh";
        // The first and the last port stand for the whole range served by the single process.
        ASSERT_TRUE(devlab::waitFor([] { return labdev::listening(kDevice) && labdev::listening(kUnbooted); }))
            << "devicesim.exe does not listen: are ports 26100-26140 taken?";
        // The device list and booting tests rely on this device staying unbooted.
        labdev::labControl(kUnbooted, {"unboot"});
    }
    void TearDown() override { sim.stop(); }

private:
    devlab::LabProcess sim;
};
// Initialising this variable registers the environment before main runs the tests. Gtest takes
// ownership of the object, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new DeviceLab);

// The result of the lookup is dropped, so a missing resource can look like an empty one. The first
// deployment test therefore asserts that the adb resource is not empty before comparing.
std::string embedded(int id) {
    std::string bytes;
    platform::programResource(id, bytes);
    return bytes;
}

// Does not report a failed read; tests that care about a file's absence ask fileExists.
std::string fileText(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

// Device requests other than the connect steps.
Entries commandsOf(int port) {
    Entries out;
    for (auto& e : labdev::logEntries(port)) {
        // Only an entry that consists of the single field "connect" is dropped; the others keep
        // their order.
        if (e != std::vector<std::string>{"connect"}) out.push_back(e);
    }
    return out;
}

// What a device received, for failure messages.
std::string logText(int port) {
    std::string text;
    for (const auto& entry : labdev::logEntries(port)) {
        for (const auto& field : entry) text += field + " ";
        text += "| ";
    }
    return text;
}

// The adb runs addressed to a device, each with its end ("" for a run that never ended).
std::string adbRunsFor(int port) {
    const std::string log = fileText(platform::programFolder() + "\\adb\\adb-runs.log");
    std::vector<std::string> lines;
    for (size_t from = 0; from < log.size();) {
        size_t end = log.find("\r\n", from);
        // A last line without a line end is kept too; from then passes the end of the log and the
        // loop stops.
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(from, end - from));
        from = end + 2;
    }
    std::string runs;
    for (const std::string& start : lines) {
        // A start line has the form "pid start arguments"; it belongs to the device when the
        // arguments contain the port after a colon.
        if (start.find(" start ") == std::string::npos || start.find(":" + std::to_string(port)) == std::string::npos)
            continue;
        const std::string pid = start.substr(0, start.find(' '));
        runs += start.substr(start.find(" start ") + 7);
        for (const std::string& line : lines) {
            // The blank after the pid in the prefix keeps 81 from matching a line of 812; the 5
            // skips " end ".
            if (line.rfind(pid + " end ", 0) == 0) runs += " -> " + line.substr(pid.size() + 5);
        }
        runs += " | ";
    }
    return runs;
}

// Attaching alone sends nothing to the device, so a log read later holds only what the commands
// caused.
AdbDevice deviceOn(int port) {
    AdbDevice d;
    d.attach("127.0.0.1", std::to_string(port));
    return d;
}

TEST(AdbDeployment, CreationWritesTheEmbeddedFilesWhenAdbIsMissing) {
    const std::string folder = platform::programFolder() + "\\adb\\";
    for (const char* f : {"adb.exe", "AdbWinApi.dll", "AdbWinUsbApi.dll"}) platform::deleteFile(folder + f);
    // Two missing resources would compare equal as empty strings, so this must hold before the
    // comparisons mean anything.
    ASSERT_FALSE(embedded(MNQ_IDR_ADB_EXE).empty()) << "the test program carries the lab's adb";
    // Constructing the object is what deploys the files; no command is run.
    AdbDevice device;
    EXPECT_EQ(fileText(folder + "adb.exe"), embedded(MNQ_IDR_ADB_EXE));
    EXPECT_EQ(fileText(folder + "AdbWinApi.dll"), embedded(MNQ_IDR_ADB_WIN_API_DLL));
    EXPECT_EQ(fileText(folder + "AdbWinUsbApi.dll"), embedded(MNQ_IDR_ADB_WIN_USB_API_DLL));
    EXPECT_EQ(device.tool(), folder + "adb.exe");
}

TEST(AdbDeployment, OnlyAMissingAdbExeDecides) {
    {
        TempFolder program("deploy");
        program.write("adb\\AdbWinApi.dll", "old api");
        program.write("adb\\AdbWinUsbApi.dll", "old usb");
        // The temporary folder's path ends in a separator, while deployAdbFiles takes a folder
        // without one, hence the cut of one character.
        deployAdbFiles(program.path().substr(0, program.path().size() - 1));
        EXPECT_EQ(fileText(program / "adb\\adb.exe"), embedded(MNQ_IDR_ADB_EXE));
        EXPECT_EQ(fileText(program / "adb\\AdbWinApi.dll"), embedded(MNQ_IDR_ADB_WIN_API_DLL));
        EXPECT_EQ(fileText(program / "adb\\AdbWinUsbApi.dll"), embedded(MNQ_IDR_ADB_WIN_USB_API_DLL));
    }
    {
        TempFolder program("deploy");
        program.write("adb\\adb.exe", "old adb");
        // An adb.exe already there is kept and the libraries are not added, even though both are
        // missing.
        deployAdbFiles(program.path().substr(0, program.path().size() - 1));
        EXPECT_EQ(fileText(program / "adb\\adb.exe"), "old adb");
        EXPECT_FALSE(platform::fileExists(program / "adb\\AdbWinApi.dll"));
        EXPECT_FALSE(platform::fileExists(program / "adb\\AdbWinUsbApi.dll"));
    }
}

TEST(AdbDeployment, ConcurrentFirstDeploymentsLeaveWholeFiles) {
    TempFolder program("deploy");
    const std::string folder = program.path().substr(0, program.path().size() - 1);
    std::vector<platform::JoinableThread> threads;
    // Sized before the threads start, so each one writes to its own element and none of them
    // moves.
    std::vector<std::string> seen(16);
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop changes it while earlier threads still
        // run.
        threads.emplace_back([&, i] {
            deployAdbFiles(folder);
            // Whoever returns from a deployment finds a whole adb.exe.
            seen[i] = fileText(program / "adb\\adb.exe");
        });
    }
    // Joining comes before reading seen, which has no lock.
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, embedded(MNQ_IDR_ADB_EXE));
    EXPECT_EQ(fileText(program / "adb\\AdbWinUsbApi.dll"), embedded(MNQ_IDR_ADB_WIN_USB_API_DLL));
}

TEST(DeviceOperations, CommandTextsReachTheDevice) {
    TempFolder files("apk");
    files.write("my apps\\demo app.apk", "PK\x03\x04 apk");
    const std::string apk = files / "my apps\\demo app.apk";
    const struct {
        const char* what;
        std::function<void(AdbDevice&)> run;
        Entries expected;
    } cases[] = {
        {"tap", [](AdbDevice& d) { d.tap(100, 200); }, {{"shell", "input", "tap", "100", "200"}}},
        {"tap ending in one digit", [](AdbDevice& d) { d.tap(-7, 5); }, {{"shell", "input", "tap", "-7", "5"}}},
        {"swipe without duration ends in 0", [](AdbDevice& d) { d.swipe(1, 2, 3, 4); },
         {{"shell", "input", "swipe", "1", "2", "3", "4", "0"}}},
        {"swipe with duration", [](AdbDevice& d) { d.swipe(10, 20, 30, 40, 250); },
         {{"shell", "input", "swipe", "10", "20", "30", "40", "250"}}},
        {"key", [](AdbDevice& d) { d.pressKey(4); }, {{"shell", "input", "keyevent", "4"}}},
        {"text", [](AdbDevice& d) { d.inputText("a&b"); }, {{"shell", "input", "text", "a&b"}}},
        {"APK path with blanks is one argument", [&](AdbDevice& d) { d.installApk(apk); }, {{"install", "-r", apk}}},
        {"start", [](AdbDevice& d) { d.startActivity("com.a", ".Main"); },
         {{"shell", "am", "start", "-n", "com.a/.Main"}}},
        {"force-stop", [](AdbDevice& d) { d.forceStop("com.a"); }, {{"shell", "am", "force-stop", "com.a"}}},
        {"clear", [](AdbDevice& d) { d.clearAppData("com.a"); }, {{"shell", "pm", "clear", "com.a"}}},
        {"media scan: two broadcasts", [](AdbDevice& d) { d.scanMediaFile("/sdcard/a.png"); },
         {{"shell", "am", "broadcast", "-a", "android.intent.action.MEDIA_MOUNTED", "-d", "file:///sdcard/a.png"},
          {"shell", "am", "broadcast", "-a", "android.intent.action.MEDIA_SCANNER_SCAN_FILE", "-d",
           "file:///sdcard/a.png"}}},
        {"script input", [](AdbDevice& d) { d.sendLuaInput("go now & stop"); },
         {{"shell", "am", "broadcast", "-a", "LUA_INPUT", "--es", "msg", "'go now & stop'"}}},
        {"forward", [](AdbDevice& d) { d.forwardScriptPort(); }, {{"forward", "tcp:50005", "tcp:50005"}}},
        {"any command line", [](AdbDevice& d) { d.runCommand("shell input tap 1 5"); },
         {{"shell", "input", "tap", "1", "5"}}},
        // cmd cannot start the program after the tool and ends with 9009: the
        // tool did run, so the line must not be started again.
        {"piped into a missing program", [](AdbDevice& d) { d.runCommand("shell input tap 1 1 | grep x"); },
         {{"shell", "input", "tap", "1", "1"}}},
        {"followed by a missing program", [](AdbDevice& d) { d.runCommand("shell input tap 1 1 & nosuchprogram"); },
         {{"shell", "input", "tap", "1", "1"}}},
        {"install piped", [&](AdbDevice& d) { d.runCommand("install -r \"" + apk + "\" | grep x"); },
         {{"install", "-r", apk}}},
    };
    for (const auto& c : cases) {
        labdev::labControl(kDevice, {"reset"});
        AdbDevice device = deviceOn(kDevice);
        c.run(device);
        EXPECT_EQ(commandsOf(kDevice), c.expected) << c.what;
        // Every command was preceded by its own connect.
        const Entries all = labdev::logEntries(kDevice);
        ASSERT_EQ(all.size(), 2 * c.expected.size()) << c.what;
        for (size_t i = 0; i < all.size(); i += 2) EXPECT_EQ(all[i], std::vector<std::string>{"connect"}) << c.what;
    }
}

TEST(DeviceOperations, ResultIsTheStandardOutputOfTheCommand) {
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    // The first connect answers "connected to", the next "already connected to".
    EXPECT_EQ(device.runCommand("shell pm clear com.a"), "Success\r\n");
    // By now the device is connected, so the other connect answer has to count as success too, and
    // must not appear in the result.
    EXPECT_EQ(device.runCommand("shell pm clear com.b"), "Success\r\n");
    EXPECT_EQ(device.installApk("C:\\no\\such.apk"), "") << "adb's error goes to standard error";
    // A command that prints nothing gives the same empty text as a failed one, so the result alone
    // does not tell them apart.
    EXPECT_EQ(device.runCommand("shell input tap 1 2"), "");
    EXPECT_TRUE(device.checkConnected());
}

// A dropped file's path reaches adb as it is on disk, whatever its name
// holds: the device gets that file's own bytes, and adb's answer comes back.
TEST(DeviceOperations, InstallTakesThePathAsItIsOnDisk) {
    TempFolder files("apk names");
    const struct {
        const char* what;
        std::string name;  // a GBK file name, escapes of narrowPath included
    } cases[] = {
        {"variable between percent signs", "x%WINDIR%y.apk"},
        {"ampersand", "a & b.apk"},
        {"caret", "a^b.apk"},
        {"exclamation marks", "!PATH!.apk"},
        {"parentheses", "app (1).apk"},
        {"blanks", "my  app .apk"},
        {"a letter that 936 lacks", platform::narrowPath(L"J\u00f6rg\\\u00f6 1.apk")},
        {"Hangul", platform::narrowPath(L"\uac8c\uc784.apk")},
        {"GBK folder with a blank", "我的 游戏\\游戏.apk"},
    };
    for (const auto& c : cases) {
        const std::string bytes = std::string("PK\x03\x04 ") + c.what;
        files.write(c.name, bytes);
        labdev::labControl(kDevice, {"reset"});
        AdbDevice device = deviceOn(kDevice);
        const std::string answer = device.installApk(files / c.name);
        EXPECT_NE(answer.find("Success"), std::string::npos) << c.what << ": " << answer;
        EXPECT_EQ(labdev::call(kDevice, {"lab", "file", "/data/app/installed-0.apk"}).payload, bytes) << c.what;
    }
}

// What the install run tells a worked install from a failed one by.
TEST(DeviceOperations, InstallAnswerSaysSuccessOnlyWhenInstalled) {
    TempFolder files("apk");
    files.write("good.apk", "PK\x03\x04 zip");
    files.write("text.apk", "not a package");
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    EXPECT_NE(device.installApk(files / "good.apk").find("Success"), std::string::npos);
    EXPECT_EQ(device.installApk(files / "text.apk").find("Success"), std::string::npos);
    EXPECT_EQ(device.installApk(files / "missing.apk").find("Success"), std::string::npos);
    AdbDevice nowhere = deviceOn(kNothing);
    EXPECT_EQ(nowhere.installApk(files / "good.apk"), "");
    AdbDevice unbooted = deviceOn(kUnbooted);
    EXPECT_EQ(unbooted.installApk(files / "good.apk").find("Success"), std::string::npos);
}

TEST(DeviceOperations, UnreachableDeviceRunsNothing) {
    labdev::labControl(kDevice, {"reset"});
    TempFolder marks("marks");
    // The second port text would create this file if it reached the command interpreter as it
    // stands.
    const std::string mark = marks / "ran.txt";
    // The last two texts begin with the port of a live device, so reading only their leading
    // digits would reach it and leave entries in its log.
    const struct {
        const char* what;
        std::string port;
    } cases[] = {
        {"nothing listens", std::to_string(kNothing)},
        {"port text with a command", std::to_string(kDevice) + " & echo x > \"" + mark + "\" &"},
        {"port text with letters", std::to_string(kDevice) + "x"},
    };
    for (const auto& c : cases) {
        AdbDevice device;
        device.attach("127.0.0.1", c.port);
        EXPECT_EQ(device.runCommand("shell pm clear com.a"), "") << c.what;
        EXPECT_EQ(device.getFocusedActivity(), "") << c.what;
        EXPECT_EQ(device.captureScreen(), "") << c.what;
        EXPECT_EQ(device.readDeviceFile("/sdcard/a.txt"), "") << c.what;
        // Unlike the other calls, a failed dump gives this one byte and not an empty string, so
        // callers cannot test for emptiness.
        EXPECT_EQ(device.dumpUiXml(), std::string(1, '\x14')) << c.what;
        EXPECT_FALSE(device.checkConnected()) << c.what;
        // Returns nothing, so its effect is checked through the device log and the marker file
        // after the loop.
        device.execCommand("shell input tap 1 2");
    }
    // Not even a connect may have reached the live device.
    EXPECT_TRUE(labdev::logEntries(kDevice).empty());
    EXPECT_FALSE(platform::fileExists(mark));
}

TEST(DeviceOperations, DeviceStillBootingGivesNothing) {
    labdev::labControl(kUnbooted, {"reset"});
    AdbDevice device = deviceOn(kUnbooted);
    // Connected does not mean ready: the check succeeds while the same device still answers
    // commands with nothing.
    EXPECT_TRUE(device.checkConnected());
    EXPECT_EQ(device.runCommand("shell dumpsys activity | findstr mFocusedActivity"), "");
    // The device object is kept across the boot, so it has to look at the device's state again for
    // each command.
    labdev::labControl(kUnbooted, {"boot"});
    EXPECT_NE(device.runCommand("shell dumpsys activity | findstr mFocusedActivity"), "");
    // Restores the state the other tests expect. The checks above are EXPECTs, so this line is
    // reached even when one fails.
    labdev::labControl(kUnbooted, {"unboot"});
}

TEST(DeviceOperations, ExecCommandConnectsAndRuns) {
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    device.execCommand("shell input keyevent 3");
    // The full log is compared here, connect included, to fix the order of the two steps.
    EXPECT_EQ(labdev::logEntries(kDevice), (Entries{{"connect"}, {"shell", "input", "keyevent", "3"}}));
}

TEST(DeviceOperations, WithoutWaitingTheCommandStillRunsAndItsFileGoes) {
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    // With false the call does not wait for the command, so both the request and the removal of
    // the temporary file have to be polled for.
    device.runCommand("shell input keyevent 66", false);
    EXPECT_TRUE(devlab::waitFor([] { return commandsOf(kDevice).size() == 1; }));
    EXPECT_EQ(commandsOf(kDevice), (Entries{{"shell", "input", "keyevent", "66"}}));
    EXPECT_TRUE(devlab::waitFor([] { return devlab::countFiles(privateTemp) == 0; }));
}

TEST(ApkComponent, AaptInTheAdbFolderReadsTheApk) {
    const std::string aapt = platform::programFolder() + "\\adb\\aapt.exe";
    // A copy left by an earlier run would spoil the check without the tool.
    platform::deleteFile(aapt);
    TempFolder files("aapt");
    // The test file carries the lines from which the two names are taken: package com.demo and
    // activity com.demo.Main, joined by a slash.
    files.write("my apps\\demo app.apk", "package: name='com.demo' versionCode='3'\r\n"
                                          "launchable-activity: name='com.demo.Main'  label='Demo'\r\n");
    AdbDevice device;
    // With neither name found only the joining slash is left, so callers must compare with "/" and
    // not with an empty string.
    EXPECT_EQ(device.getApkComponent(files / "my apps\\demo app.apk"), "/") << "no aapt.exe";
    std::string tool;
    ASSERT_TRUE(platform::readWholeFile(devlab::kLabDeviceFolder + "aapt.exe", tool));
    // The tool is looked for on each call, since the same device object finds it now.
    platform::writeWholeFile(aapt, tool);
    EXPECT_EQ(device.getApkComponent(files / "my apps\\demo app.apk"), "com.demo/com.demo.Main");
    EXPECT_EQ(device.getApkComponent(files / "missing.apk"), "/");
    // Removed again so that other tests see the folder as it was.
    platform::deleteFile(aapt);
}

TEST(FocusedActivity, ReadsTheDevicesAnswer) {
    // The component is the third word inside the braces: "41e2 u0 com.a/.Main t7" gives
    // com.a/.Main, while "41e2 u0" has only two words and gives nothing. Source 1 keeps the blank
    // after the name, so its result does not equal that of source 0.
    const struct {
        const char* what;
        std::string focusedLine;
        int source;
        std::string expected;
    } cases[] = {
        {"focused record", "mFocusedActivity: ActivityRecord{41e2 u0 com.a/.Main t7}", 0, "com.a/.Main"},
        {"fewer than three words", "mFocusedActivity: ActivityRecord{41e2 u0}", 0, ""},
        {"no record", "mFocusedActivity: null", 0, ""},
        // Without a working findstr the paused activity above it would be taken.
        {"no focused line at all", "-", 0, ""},
        {"activities answer, untrimmed", "", 1, "com.a/.Main "},
    };
    for (const auto& c : cases) {
        labdev::labControl(kDevice, {"reset"});
        labdev::labControl(kDevice, {"focused", "com.a/.Main"});
        // An empty line text leaves the simulator's own answer in place; "-" stands for an answer
        // without that line.
        if (!c.focusedLine.empty()) labdev::labControl(kDevice, {"focused-line", c.focusedLine});
        AdbDevice device = deviceOn(kDevice);
        EXPECT_EQ(device.getFocusedActivity(c.source), c.expected) << c.what;
    }
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    // Only sources 0 and 1 are used above; any other must return before the connect.
    EXPECT_EQ(device.getFocusedActivity(2), "");
    EXPECT_TRUE(labdev::logEntries(kDevice).empty()) << "an unknown source runs nothing";
}

TEST(FocusedActivity, StartOnlyWhenAnotherComponentHasTheFocus) {
    labdev::labControl(kDevice, {"reset"});
    labdev::labControl(kDevice, {"focused", "com.a/.Main"});
    AdbDevice device = deviceOn(kDevice);
    // The third argument asks for the focus first. The component already has it, so only the query
    // is logged and no start follows.
    device.startActivity("com.a", ".Main", true);
    EXPECT_EQ(commandsOf(kDevice), (Entries{{"shell", "dumpsys", "activity"}}));
    // The short form that Android prints differs from the full name.
    labdev::labControl(kDevice, {"reset"});
    labdev::labControl(kDevice, {"focused", "com.a/.Main"});
    // The names are compared as text: com.a/.Main and com.a/com.a.Main mean the same activity to
    // Android, yet the start is sent.
    device.startActivity("com.a", "com.a.Main", true);
    EXPECT_EQ(commandsOf(kDevice),
              (Entries{{"shell", "dumpsys", "activity"}, {"shell", "am", "start", "-n", "com.a/com.a.Main"}}));
}

// The explicit length of 16 keeps the zero bytes in the head, which would otherwise end the
// string. The number makes each device's picture different, so a mix-up between captures is
// noticed.
std::string pngOf(int n) {
    // The signature, then bytes a text-mode copy would change.
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "device " + std::to_string(n) + "\n\r\n\0end";
}

TEST(CaptureScreen, GivesTheDevicesScreenAndLeavesNoFiles) {
    labdev::labControl(kDevice, {"reset"});
    labdev::labControl(kDevice, {"screen"}, pngOf(1));
    AdbDevice device = deviceOn(kDevice);
    EXPECT_EQ(device.captureScreen(), pngOf(1));
    const Entries commands = commandsOf(kDevice);
    // Asserted before indexing: one command takes the picture on the device, the other pulls it.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{"shell", "/system/bin/screencap", "-p", "/sdcard/screenshot.png"}));
    ASSERT_EQ(commands[1].size(), 3u);
    EXPECT_EQ(commands[1][0], "pull");
    EXPECT_EQ(commands[1][1], "/sdcard/screenshot.png");
    // Pulled into a file of the capture's own in the temporary folder, gone once read.
    const std::string target = commands[1][2];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(target.rfind(privateTemp, 0), 0u) << target;
    EXPECT_GT(target.size(), privateTemp.size()) << target;
    // No further separator means that the file lies directly in the folder.
    EXPECT_EQ(target.find('\\', privateTemp.size()), std::string::npos) << target;
    EXPECT_FALSE(platform::fileExists(target)) << target;
    // The same object now points to a port where nothing listens; a buffer or file kept from the
    // first capture would show up as a picture.
    device.attach("127.0.0.1", std::to_string(kNothing));
    EXPECT_EQ(device.captureScreen(), "") << "not the earlier picture";
    EXPECT_EQ(devlab::countFiles(privateTemp), 0) << "temporary files are removed after reading";
}

TEST(CaptureScreen, TwentyDevicesAtOnceEachGetTheirOwnScreen) {
    constexpr int kCount = 20;
    // Device 26101 gets picture 100 and device 26120 picture 119, so every result can be traced to
    // its device.
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(labdev::labControl(kFirstMany + i, {"screen"}, pngOf(100 + i))) << i;
    std::vector<std::string> screens(kCount);
    std::vector<platform::JoinableThread> threads;
    for (int i = 0; i < kCount; ++i) {
        // Every thread has its own AdbDevice and its own element of screens; what they share is
        // the adb program and the temporary folder, where clashing file names would swap or lose
        // pictures.
        threads.emplace_back([&, i] { screens[i] = deviceOn(kFirstMany + i).captureScreen(); });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kCount; ++i) {
        // The device log and the adb runs are added to the message because a failure that depends
        // on timing is hard to repeat.
        EXPECT_EQ(screens[i], pngOf(100 + i)) << "device " << i << " received: " << logText(kFirstMany + i)
                                              << "\nadb runs: " << adbRunsFor(kFirstMany + i);
    }
    EXPECT_EQ(devlab::countFiles(privateTemp), 0);
}

TEST(DeviceFiles, PushPullAndUiDump) {
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    // The 16 bytes include both kinds of line end and a final zero byte, so text-mode copying or
    // handling as a C string would change them.
    const std::string text = std::string("line 1\r\nline 2\n\0", 16);
    device.writeDeviceFile(text, "/sdcard/a.txt");
    // Reads the simulator's copy directly, so the push is checked without relying on the pull
    // tested next.
    EXPECT_EQ(labdev::call(kDevice, {"lab", "file", "/sdcard/a.txt"}).payload, text);
    EXPECT_EQ(device.readDeviceFile("/sdcard/a.txt"), text);
    EXPECT_EQ(device.readDeviceFile("/sdcard/missing.txt"), "");

    TempFolder local("push");
    local.write("my file.bin", "local bytes");
    device.pushFile(local / "my file.bin", "/sdcard/b.bin");
    EXPECT_EQ(labdev::call(kDevice, {"lab", "file", "/sdcard/b.bin"}).payload, "local bytes");

    labdev::labControl(kDevice, {"ui"}, "<hierarchy rotation=\"0\"/>");
    EXPECT_EQ(device.dumpUiXml(), "<hierarchy rotation=\"0\"/>");
    EXPECT_EQ(devlab::countFiles(privateTemp), 0);
}

TEST(DeviceFiles, UploadTakesAFileNamedByAtMost255Bytes) {
    TempFolder local("lua");
    auto pathOfLength = [&](size_t length) {
        const std::string base = local.path();
        // Pads the name to the wanted total: with a folder path of 40 bytes and a length of 255,
        // 211 letters and the 4 of ".lua" follow. The folder path must be at least 4 bytes shorter
        // than the length, or the unsigned subtraction wraps.
        return base + std::string(length - base.size() - 4, 'a') + ".lua";
    };
    const std::string short255 = pathOfLength(255), long256 = pathOfLength(256);
    platform::writeWholeFile(short255, "print('file')");
    platform::writeWholeFile(long256, "print('file')");
    // Shows that both files exist, so the different outcome below comes from the length alone.
    ASSERT_TRUE(platform::fileExists(short255) && platform::fileExists(long256));
    labdev::labControl(kDevice, {"reset"});
    AdbDevice device = deviceOn(kDevice);
    device.uploadLuaScript("a.lua", short255);
    // At 256 bytes the argument is no longer taken as a file name but as the script itself, so the
    // device receives the path text.
    device.uploadLuaScript("b.lua", long256);
    EXPECT_EQ(labdev::call(kDevice, {"lab", "file", "/sdcard/TouchSprite/lua/a.lua"}).payload, "print('file')");
    EXPECT_EQ(labdev::call(kDevice, {"lab", "file", "/sdcard/TouchSprite/lua/b.lua"}).payload, long256);
}

TEST(DeviceList, ConnectedDevicesThatAnswer) {
    labdev::labControl(kFirstMany, {"reset"});
    labdev::labControl(kUnbooted, {"reset"});
    AdbDevice device;
    ASSERT_TRUE(deviceOn(kFirstMany).checkConnected());
    ASSERT_TRUE(deviceOn(kUnbooted).checkConnected());
    std::vector<std::string> serials;
    const int n = device.listDevices(serials);
    EXPECT_EQ(n, static_cast<int>(serials.size()));
    auto has = [&](int port) {
        return std::find(serials.begin(), serials.end(), "127.0.0.1:" + std::to_string(port)) != serials.end();
    };
    EXPECT_TRUE(has(kFirstMany));
    EXPECT_FALSE(has(kUnbooted)) << "offline devices are not taken";
    // Without a port nothing is addressed, not even a connected device.
    labdev::labControl(kFirstMany, {"reset"});
    ASSERT_TRUE(deviceOn(kFirstMany).checkConnected());
    for (const std::string& host : {std::string("127.0.0.1"), "127.0.0.1:" + std::to_string(kFirstMany)}) {
        AdbDevice noPort;
        noPort.attach(host, "");
        noPort.tap(3, 4);
    }
    EXPECT_EQ(labdev::logEntries(kFirstMany), (Entries{{"connect"}}));
}

// LDPlayer mode goes to the product's console tool of the lab install.
class LdMode : public ::testing::Test {
protected:
    // The folder is set directly, without detection. The log of the console tool is removed so
    // that each test reads only its own commands.
    void SetUp() override {
        productState().reset();
        productState().setLdInstallDir("C:\\lab\\LDPlayer\\");
        platform::deleteFile(log);
    }
    void TearDown() override { productState().reset(); }
    Entries logged() {
        Entries out;
        const std::string text = fileText(log);
        for (size_t from = 0; from < text.size();) {
            size_t end = text.find("\r\n", from);
            // Without a line end the count is huge, and substr cuts it to the rest of the text.
            std::string line = text.substr(from, end - from);
            std::vector<std::string> fields;
            for (size_t f = 0;;) {
                size_t tab = line.find('\t', f);
                // Splits at tabs: "input", "tap", "100" and "200" come from one line. The last
                // field has no tab after it and takes the rest, so even an empty line gives one
                // field.
                fields.push_back(line.substr(f, tab == std::string::npos ? tab : tab - f));
                if (tab == std::string::npos) break;
                f = tab + 1;
            }
            out.push_back(fields);
            from = end == std::string::npos ? text.size() : end + 2;
        }
        return out;
    }
    // Must stay declared before log, whose initialiser uses it.
    const std::string folder = "C:\\lab\\LDPlayer\\vms\\leidian1\\";
    const std::string log = folder + "commands.log";
};

TEST_F(LdMode, ToolGetsTheIndexAndTheCommandWithoutShell) {
    AdbDevice device;
    // The port is empty because the console tool addresses the instance by its index, here 1 for
    // leidian1.
    device.attach("127.0.0.1", "", true, "1");
    ASSERT_EQ(device.tool(), "C:\\lab\\LDPlayer\\ld.exe");
    device.tap(100, 200);
    // Only the lowercase "shell" is removed from a command; this one reaches the tool with its
    // first word intact.
    device.runCommand("Shell input tap 1 2");
    EXPECT_EQ(device.runCommand("shell dumpsys activity | findstr mFocusedActivity"), "") << "not booted";
    // The connection check runs a command of its own, the last entry of the log below. The findstr
    // part of the line before never reaches the tool.
    EXPECT_FALSE(device.checkConnected());
    EXPECT_EQ(logged(), (Entries{{"input", "tap", "100", "200"},
                                 {"Shell", "input", "tap", "1", "2"},
                                 {"dumpsys", "activity"},
                                 {"a"}}));
}

TEST_F(LdMode, CaptureReadsTheSharedPicturesFolder) {
    const std::string pictures = folder + "Pictures\\";
    platform::createFolder(pictures);
    // An earlier picture is put where captures arrive, so returning it without a new capture would
    // be noticed.
    platform::writeWholeFile(pictures + "test.png", "stale picture");
    platform::writeWholeFile(folder + "screen.png", pngOf(7));
    AdbDevice device;
    device.attach("127.0.0.1", "", true, "1");
    device.setSharedPicturesDir(pictures);
    EXPECT_EQ(device.captureScreen(), "") << "not booted: no earlier picture";

    devlab::LabProcess player("C:\\lab\\LDPlayer\\dnplayer.exe index=1");
    ASSERT_TRUE(player.started());
    // Waits up to a minute for the boot, and each poll adds its own command to the log.
    ASSERT_TRUE(devlab::waitFor([&] { return device.checkConnected(); }, 60000)) << "instance never booted";
    EXPECT_EQ(device.captureScreen(), pngOf(7));
    // Looks only at the last entry because of those polls. The device's Pictures path and the
    // shared folder on the host are the same place, so no pull is needed.
    EXPECT_EQ(logged().back(), (std::vector<std::string>{"/system/bin/screencap", "-p",
                                                         "/storage/sdcard0/Pictures/test.png"}));
    EXPECT_NE(device.runCommand("shell dumpsys activity | findstr mFocusedActivity").find("mFocusedActivity"),
              std::string::npos);
    // The instance and its screen file are cleared away so that other tests find leidian1 stopped.
    player.stop();
    platform::deleteFile(folder + "screen.png");
}

}  // namespace
