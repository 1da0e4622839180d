#include "platform/tool_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// A blank or "&" puts quotes around the path. Once the line holds any quote, everything after /c
// gets an outer pair, because cmd removes the first and last quote. The byte 7C behind a GBK lead
// is half a character, not a bar, and needs none.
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

// Each argument must come back whole from the parser the program uses, and
// nothing in it is taken for the interpreter's: there is none.
TEST(ProgramCommandLine, EveryArgumentComesBackAsGiven) {
    const struct {
        const char* what;
        std::string argument;
        std::u16string expected;  // its part of the line
    } cases[] = {
        {"plain", "install", u"install"},
        {"blank", "C:\\my apps\\a b.apk", u"\"C:\\my apps\\a b.apk\""},
        {"variable, ampersand, caret, bang, parenthesis", "C:\\%WINDIR%&^!(x).apk", u"C:\\%WINDIR%&^!(x).apk"},
        {"empty", "", u"\"\""},
        {"quote inside", "a\"b c", u"\"a\\\"b c\""},
        {"backslashes before a quote", "a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
        {"trailing backslash with a blank", "C:\\a b\\", u"\"C:\\a b\\\\\""},
        {"trailing backslash alone", "C:\\a\\", u"C:\\a\\"},
        {"GBK trail byte that looks like a backslash", "C:\\a b\\\x95\x5C", u"\"C:\\a b\\\u661E\""},
        {"escape of a letter that 936 lacks", "J\xFF\x81\x81\x90\x87rg.apk", u"J\u00F6rg.apk"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::programCommandLine("C:\\adb\\adb.exe", {c.argument}), u"\"C:\\adb\\adb.exe\" " + c.expected)
            << c.what;
    }
#ifdef _WIN32
    std::vector<std::string> arguments;
    for (const auto& c : cases) arguments.push_back(c.argument);
    const std::u16string line = platform::programCommandLine("C:\\my tools\\adb.exe", arguments);
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
    EXPECT_EQ(std::wstring(parsed[0]), L"C:\\my tools\\adb.exe");
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string wide = platform::unescapedToUtf16(arguments[i]);
        EXPECT_EQ(std::wstring(parsed[i + 1]), std::wstring(wide.begin(), wide.end())) << cases[i].what;
    }
    LocalFree(parsed);
#endif
}

}  // namespace
