// The Win32 platform layer under Wine: registry, captured command lines, file
// probes. The program itself doubles as a small tool for the command lines:
// "--print-args" prints its arguments joined by "|".
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/command_line.h"
#include "platform/file_probe.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "temp_folder.h"

namespace {

// Checks the platform layer by preparing state with direct Win32 calls or temporary folders, then
// comparing what the platform functions return with known values. The registry tests share one
// scratch key under the current user, made and deleted around each test. The command tests run
// shell built-ins, or start this same executable again, in which case main prints its arguments
// and exits before any test runs. The file tests build their own folders, so they need nothing
// already on the disk.
const wchar_t* kTestKey = L"Software\\mnq-platform-test";

std::string selfPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return platform::narrow(path);
}

// SetUp writes one value for each storage form the reader must handle, and TearDown deletes the
// key with everything below it, so no test sees values from an earlier one.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        // A failed assertion returns from SetUp here, so the writes below never run with a null
        // key.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A null name writes the key's default value, which the test reads back with an empty
        // value name.
        setString(key, nullptr, REG_SZ, L"C:\\默认\\");
        setString(key, L"text", REG_SZ, L"中文值");
        setString(key, L"expand", REG_EXPAND_SZ, L"%TEMP%\\x");
        DWORD five = 5;
        RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), sizeof(five));
        // Stored without its terminating zero, as some installers write values.
        const wchar_t bare[] = {L'a', L'b'};
        // The size is 4 bytes, two characters and no terminator, so the reader has to end the
        // string by the stored length.
        RegSetValueExW(key, L"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare), sizeof(bare));
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

    // The size counts bytes and includes the terminator: the three characters of the "text" value
    // give (3 + 1) * 2 = 8.
    static void setString(HKEY key, const wchar_t* name, DWORD type, const std::wstring& value) {
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// A value of another type, a missing value, a missing key and the wrong root all read as an empty
// string, so a caller can't tell them apart.
TEST_F(Registry, StringValues) {
    using platform::RegistryRoot;
    const std::string key = "Software\\mnq-platform-test";
    const struct {
        RegistryRoot root;
        std::string key, value, expected;
    } cases[] = {
        {RegistryRoot::CurrentUser, key, "", "C:\\默认\\"},
        {RegistryRoot::CurrentUser, key, "text", "中文值"},
        {RegistryRoot::CurrentUser, key, "expand", "%TEMP%\\x"},  // not expanded
        {RegistryRoot::CurrentUser, key, "bare", "ab"},
        {RegistryRoot::CurrentUser, key, "number", ""},
        {RegistryRoot::CurrentUser, key, "missing", ""},
        {RegistryRoot::CurrentUser, key + "\\none", "", ""},
        {RegistryRoot::LocalMachine, key, "text", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::readRegistryString(c.root, c.key, c.value), c.expected) << c.key << " " << c.value;
    }
}

TEST(CommandCapture, OutputOfACommand) {
    // No blank stands before the redirection sign because echo would print it too, giving "hello "
    // instead of "hello".
    EXPECT_EQ(platform::runCommandCapture("echo hello>"), "hello\r\n");
    // A command that fails without printing gives an empty string.
    EXPECT_EQ(platform::runCommandCapture("exit 3 >"), "");
}

// The quoted program path and the quoted "a b" must both survive the shell. The child joins what
// it received with bars, so a split argument would show as "a|b".
TEST(CommandCapture, QuotedArgumentsReachTheToolWhole) {
    const std::string command = "\"" + selfPath() + "\" --print-args \"a b\" 雷电 c >";
    EXPECT_EQ(platform::runCommandCapture(command), "a b|雷电|c\r\n");
}

TEST(CommandCapture, RunsInTheWorkingFolderAndLeavesOursAlone) {
    TempFolder folder("cwd");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    // The folder's path ends with a separator, which cd doesn't print, so the last character is
    // dropped.
    const std::string expected = folder.path().substr(0, folder.path().size() - 1) + "\r\n";
    std::string got = platform::runCommandCapture("cd>", folder.path());
    EXPECT_EQ(lstrcmpiW(platform::widen(got).c_str(), platform::widen(expected).c_str()), 0) << got;
    wchar_t after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
    // A working folder that doesn't exist yields no output, rather than output from some other
    // folder.
    EXPECT_EQ(platform::runCommandCapture("cd>", folder / "missing\\"), "");
}

TEST(CommandCapture, TemporaryFolderWithBlanksAndTheFileRemoved) {
    TempFolder temp("tmp dir");
    const std::string folder = temp / "with blank";
    ASSERT_TRUE(platform::createFolder(folder));
    wchar_t oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    // Both variables are set because Windows looks at TMP before TEMP when it picks the temporary
    // folder.
    SetEnvironmentVariableW(L"TMP", platform::widen(folder).c_str());
    SetEnvironmentVariableW(L"TEMP", platform::widen(folder).c_str());

    const std::string plain = platform::runCommandCapture("echo x>");
    const std::string quoted =
        platform::runCommandCapture("\"" + selfPath() + "\" --print-args \"1 2\" >");
    // Searched while the folder still exists; any .tmp file found here was left behind by the two
    // captures.
    const std::string leftOver = platform::firstFileMatching(folder + "\\*.tmp");

    // The variables are restored before the results are checked, so later tests don't inherit a
    // folder that is about to be removed.
    SetEnvironmentVariableW(L"TMP", oldTmp);
    SetEnvironmentVariableW(L"TEMP", oldTemp);
    EXPECT_EQ(plain, "x\r\n");
    EXPECT_EQ(quoted, "1 2\r\n");
    EXPECT_EQ(leftOver, "");
}

TEST(FileProbes, RenameRefusedOnlyWhileHeldWithoutSharing) {
    TempFolder folder("lock");
    const std::string path = folder / "disk.vmdk";
    ASSERT_TRUE(platform::writeWholeFile(path, "x"));
    EXPECT_FALSE(platform::fileRefusesRename(path));
    {
        // Share mode 0 denies every other open that asks for read, write or delete access, and a
        // rename needs delete access. The inner scope closes the handle before the probe is
        // repeated.
        platform::UniqueHandle held(CreateFileW(platform::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_TRUE(platform::fileRefusesRename(path));
        platform::LocalDateTime t;
        EXPECT_TRUE(platform::fileLastWriteTime(path, t));  // readable while held
    }
    EXPECT_FALSE(platform::fileRefusesRename(path));
    // The probe must leave the file under its own name.
    EXPECT_TRUE(platform::fileExists(path));
    // A missing file also counts as refusing, so true doesn't prove that someone holds it.
    EXPECT_TRUE(platform::fileRefusesRename(folder / "missing.vmdk"));
}

TEST(FileProbes, LastWriteTimeInLocalTime) {
    TempFolder folder("time");
    const std::string path = folder / "disk.vmdk";
    ASSERT_TRUE(platform::writeWholeFile(path, "x"));
    // The third field is the day of the week, not the day: this is Monday, 6 May 2024,
    // 07:08:09.010.
    SYSTEMTIME local = {2024, 5, 1, 6, 7, 8, 9, 10};
    FILETIME localFile, utcFile;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFile));
    // File times are stored in UTC, so the local time is converted before it is written; the
    // function under test must convert it back.
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &utcFile));
    {
        platform::UniqueHandle file(CreateFileW(platform::widen(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &utcFile));
    }
    platform::LocalDateTime t;
    ASSERT_TRUE(platform::fileLastWriteTime(path, t));
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 5);
    EXPECT_EQ(t.day, 6);
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.minute, 8);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.millisecond, 10);
    EXPECT_FALSE(platform::fileLastWriteTime(folder / "missing", t));
}

TEST(FileProbes, FolderSearches) {
    TempFolder folder("find");
    folder.makeFolders("vms\\leidian0");
    folder.makeFolders("vms\\leidian1");
    folder.write("vms\\notes.txt", "");
    folder.write("vms\\leidian0\\data.vmdk", "");
    auto names = platform::foldersMatching(folder / "vms\\*");
    // The search promises no order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    // The entries "." and ".." are part of the result, so callers must skip them; the plain file
    // notes.txt is left out.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "leidian0", "leidian1"}));
    // The result is the bare file name, without its folder.
    EXPECT_EQ(platform::firstFileMatching(folder / "vms\\leidian0\\*.vmdk"), "data.vmdk");
    EXPECT_EQ(platform::firstFileMatching(folder / "vms\\leidian1\\*.vmdk"), "");
    EXPECT_TRUE(platform::foldersMatching(folder / "none\\*").empty());
}

TEST(UserName, MatchesTheSystemsAnswer) {
    wchar_t name[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(platform::currentUserName(), platform::narrow(name));
    EXPECT_FALSE(platform::currentUserName().empty());
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the test framework starts, so the captured output holds nothing but the one
    // line.
    if (argc >= 2 && std::string(argv[1]) == "--print-args") {
        // Wide arguments, printed in GBK like the tools the system reads.
        int count = 0;
        // The command line is parsed again from its wide form because argv has already been
        // converted to the code page.
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        std::string line;
        // Index 0 is the program and 1 the switch. With "a b", 雷电 and c the count is 5, and
        // indexes 2 to 4 give "a b|雷电|c".
        for (int i = 2; i < count; ++i) line += (i > 2 ? "|" : "") + platform::narrow(args[i]);
        // The argument array and its strings are one block, so a single call frees them all.
        LocalFree(args);
        std::printf("%s\n", line.c_str());  // text mode writes CR LF
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
