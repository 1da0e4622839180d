/*
 * Checks the cmd command line that sends a program's output to a file, above all when quotes are
 * added around the path and around the whole command.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
