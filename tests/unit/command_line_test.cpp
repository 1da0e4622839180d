#include "platform/processes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CaptureCommandLine, QuotesWhereTheInterpreterNeedsThem) {
    const struct {
        const char* what;
        std::string command, path, expected;
    } cases[] = {
        {"plain", "MEmuManage.exe list vms>", "C:\\Temp\\mnq1.tmp",
         "cmd /c MEmuManage.exe list vms>C:\\Temp\\mnq1.tmp"},
        {"path with a blank", "MEmuManage.exe list vms>", "C:\\My Temp\\mnq1.tmp",
         "cmd /c \"MEmuManage.exe list vms>\"C:\\My Temp\\mnq1.tmp\"\""},
        {"path with an ampersand", "a.exe >", "C:\\a&b\\t.tmp", "cmd /c \"a.exe >\"C:\\a&b\\t.tmp\"\""},
        {"command with quotes", "MEmuManage.exe guestproperty get \"MEmu\" name_tag >", "C:\\T\\x.tmp",
         "cmd /c \"MEmuManage.exe guestproperty get \"MEmu\" name_tag >C:\\T\\x.tmp\""},
        {"GBK trail byte that looks like a bar", "a.exe >", "C:\\\xD5\x7C\\x.tmp", "cmd /c a.exe >C:\\\xD5\x7C\\x.tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::captureCommandLine(c.command, c.path), c.expected) << c.what;
}

// The commands that captures hand to captureCommandLine, as the device
// controller and the MEmu listing build them: only a single program is ever
// started again after cmd could not start it, else a tap or an install whose
// line cmd did run in part would run twice.
TEST(CapturesOneProgram, OnlyASingleProgramWithItsOwnRedirection) {
    const std::string adb = "\"C:\\mnq\\adb\\adb.exe\" -s 127.0.0.1:21503 ";
    const struct {
        const char* what;
        std::string command;
        bool once;
    } cases[] = {
        {"connect step", "\"C:\\mnq\\adb\\adb.exe\" connect 127.0.0.1:21503 > ", true},
        {"tap", adb + "shell input tap 1 1 > ", true},
        {"quoted package path, the line wrapped once more", adb + "install -r \"C:\\my apks\\a.apk\" > ", true},
        {"management tool, redirection without blanks", "MEmuManage.exe list vms>", true},
        {"management tool with a quoted name", "MEmuManage.exe guestproperty get \"MEmu_1\" name_tag >", true},
        {"pipe", adb + "shell input tap 1 1 | grep x > ", false},
        {"pipe into findstr", adb + "shell dumpsys activity | findstr mFocusedActivity > ", false},
        {"install piped", adb + "install -r \"C:\\a.apk\" | grep x > ", false},
        {"second program", adb + "shell input tap 1 1 & nosuchprogram > ", false},
        {"both only if the first worked", adb + "shell input tap 1 1 && exit > ", false},
        {"pipe inside quotes", adb + "shell input text \"a|b\" > ", false},
        {"ampersand inside quotes", adb + "install -r \"C:\\a&b\\x.apk\" > ", false},
        {"caret quote, literal to cmd", adb + "shell input text ^\"a | b > ", false},
        {"variable, expanded before cmd splits", adb + "shell input text %CMDCMDLINE% > ", false},
        {"input redirection", adb + "shell sh < C:\\s.txt > ", false},
        {"error redirection before the output's", adb + "shell ls 2>nul > ", false},
        {"appending", adb + "shell ls >> ", false},
        {"no redirection at the end", adb + "shell input tap 1 1", false},
        {"GBK trail byte that reads as a bar", adb + "shell input text \xD5\x7C > ", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::capturesOneProgram(c.command), c.once) << c.what;
}

}  // namespace
