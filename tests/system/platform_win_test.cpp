// The Win32 platform layer under Wine: registry, captured command lines, file
// probes. The program itself doubles as a small tool for the command lines:
// "--print-args" prints its arguments joined by "|", "--hang FILE" writes its
// own and its parent's process id to FILE and never ends.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handle.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"
#include "temp_folder.h"

namespace {

// Checks the platform functions against the running system: registry reads, command lines with
// captured output or a time limit, file probes and the user name. The executable plays two parts:
// main looks for the tool switches first and runs the tests only without them, while the tests
// start the same executable through selfPath as their tool. For the time limits, the tool writes
// process ids to a file and HungTool opens those processes to see from outside whether they end.
// Some tests redirect TMP and TEMP, which belong to the whole process, and must put them back.
const wchar_t* kTestKey = L"Software\\mnq-platform-test";

std::string selfPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return platform::narrow(path);
}

// Writes one value of each shape under HKEY_CURRENT_USER, which needs no administrator rights, and
// removes the whole key after each test.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // A null name sets the key's default value, which the test reads back with an empty value
        // name.
        setString(key, nullptr, REG_SZ, L"C:\\默认\\");
        setString(key, L"text", REG_SZ, L"中文值");
        setString(key, L"expand", REG_EXPAND_SZ, L"%TEMP%\\x");
        DWORD five = 5;
        RegSetValueExW(key, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), sizeof(five));
        // Stored without its terminating zero, as some installers write values.
        const wchar_t bare[] = {L'a', L'b'};
        // Stores 4 bytes for two characters, so a reader has to take the length from the byte
        // count; one that looked for a zero would run past the data.
        RegSetValueExW(key, L"bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(bare), sizeof(bare));
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }

    // Counts the terminating zero in the stored size: "中文值" has 3 characters, so (3 + 1) * 2 = 8
    // bytes.
    static void setString(HKEY key, const wchar_t* name, DWORD type, const std::wstring& value) {
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

// A number, a missing value, a missing key and the wrong root all read as an empty text, so a
// caller cannot tell these cases apart.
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
    EXPECT_EQ(platform::runCommandCapture("echo hello>"), "hello\r\n");
    // The exit code is not part of the answer: a command that fails without printing gives an
    // empty text.
    EXPECT_EQ(platform::runCommandCapture("exit 3 >"), "");
}

TEST(CommandCapture, QuotedArgumentsReachTheToolWhole) {
    // The line starts with a quote and holds more of them, a form in which cmd strips the outer
    // quotes unless the caller allows for it. "a b" must arrive as one argument, and the Chinese
    // word must survive the code page both ways.
    const std::string command = "\"" + selfPath() + "\" --print-args \"a b\" 雷电 c >";
    EXPECT_EQ(platform::runCommandCapture(command), "a b|雷电|c\r\n");
}

TEST(CommandCapture, RunsInTheWorkingFolderAndLeavesOursAlone) {
    TempFolder folder("cwd");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    // cd prints the folder without a trailing separator, so the expected text drops it.
    const std::string expected = folder.path().substr(0, folder.path().size() - 1) + "\r\n";
    std::string got = platform::runCommandCapture("cd>", folder.path());
    // Compared without regard to case, as Windows paths may differ in case and still name the same
    // folder.
    EXPECT_EQ(lstrcmpiW(platform::widen(got).c_str(), platform::widen(expected).c_str()), 0) << got;
    wchar_t after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
    // A working folder that does not exist gives an empty answer; the command must not run in the
    // current folder instead.
    EXPECT_EQ(platform::runCommandCapture("cd>", folder / "missing\\"), "");
}

TEST(CommandCapture, TemporaryFolderWithBlanksAndTheFileRemoved) {
    TempFolder temp("tmp dir");
    const std::string folder = temp / "with blank";
    ASSERT_TRUE(platform::createFolder(folder));
    wchar_t oldTmp[MAX_PATH] = {}, oldTemp[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", platform::widen(folder).c_str());
    SetEnvironmentVariableW(L"TEMP", platform::widen(folder).c_str());

    const std::string plain = platform::runCommandCapture("echo x>");
    const std::string quoted =
        platform::runCommandCapture("\"" + selfPath() + "\" --print-args \"1 2\" >");
    // Looked up after both captures, so a temporary file left by either of them would be found.
    const std::string leftOver = platform::firstFileMatching(folder + "\\*.tmp");

    // Restored before the results are checked, so the former folders are back whatever the checks
    // say.
    SetEnvironmentVariableW(L"TMP", oldTmp);
    SetEnvironmentVariableW(L"TEMP", oldTemp);
    EXPECT_EQ(plain, "x\r\n");
    EXPECT_EQ(quoted, "1 2\r\n");
    EXPECT_EQ(leftOver, "");
}

// Finds this process in a snapshot of all processes and returns the parent recorded there, or 0
// when it is not listed. dwSize has to be set beforehand, or Process32FirstW fails.
DWORD parentProcessId() {
    platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) return entry.th32ParentProcessID;
    }
    return 0;
}

// A run of "--hang": the tool, and its parent (cmd.exe), seen from outside.
class HungTool {
public:
    explicit HungTool(std::string idFile) : idFile(std::move(idFile)) {}
    // The body runs while the handles are still open; they close afterwards, with the members.
    ~HungTool() { end(); }
    std::string commandLine() const { return "\"" + selfPath() + "\" --hang \"" + idFile + "\""; }

    // Waits until the tool has written its ids, and opens both processes.
    bool caughtRunning(int timeoutMs) {
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        std::string ids;
        // The line break is the last thing the tool writes, so waiting for it keeps a half-written
        // file such as "1234 56" from being read as a wrong id.
        while (!(platform::readWholeFile(idFile, ids) && !ids.empty() && ids.back() == '\n')) {
            if (GetTickCount64() >= end) return false;
            Sleep(20);
        }
        unsigned long tool = 0, parent = 0;
        if (std::sscanf(ids.c_str(), "%lu %lu", &tool, &parent) != 2) return false;
        for (unsigned long id : {tool, parent}) {
            // SYNCHRONIZE is what ended needs to wait, PROCESS_TERMINATE what end needs. An open
            // handle keeps referring to the same process after it ends, even if the system gives
            // its id to another.
            processes.emplace_back(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
            if (!processes.back().valid()) return false;
        }
        return true;
    }
    // The timeout applies to each process in turn, so two of them can take twice as long. With no
    // process opened the answer is true, which is why the test checks caughtRunning as well.
    bool ended(DWORD timeoutMs) const {
        for (const auto& process : processes) {
            if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) return false;
        }
        return true;
    }
    // A failing test leaves nothing behind.
    void end() {
        // Ending a process that is already gone merely fails, and the result is ignored, so the
        // test may call this before the destructor does.
        for (const auto& process : processes) TerminateProcess(process.get(), 1);
    }

private:
    std::string idFile;
    std::vector<platform::UniqueHandle> processes;
};

// Redirects the temporary files to a folder of its own. That folder is a member, made before SetUp
// and removed after TearDown, so TMP and TEMP never name a removed folder while a test runs.
// TearDown also resets the tool limits, which one case changes for the whole process.
class CommandLimits : public ::testing::Test {
protected:
    void SetUp() override {
        GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
        GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
        // Captures make their files here, where a file left behind shows.
        SetEnvironmentVariableW(L"TMP", platform::widen(folder.path()).c_str());
        SetEnvironmentVariableW(L"TEMP", platform::widen(folder.path()).c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"TMP", oldTmp);
        SetEnvironmentVariableW(L"TEMP", oldTemp);
        platform::setToolLimitsForTests(platform::kCommandLimitMs, platform::kInstallLimitMs);
    }

    TempFolder folder{"limits"};
    wchar_t oldTmp[MAX_PATH] = {};
    wchar_t oldTemp[MAX_PATH] = {};
};

// Each case starts a tool that never ends by itself and checks three things: when the call
// returns, what it answers, and that both the tool and the cmd above it are gone afterwards.
TEST_F(CommandLimits, ARunPastItsLimitEndsWithTheToolItStarted) {
    constexpr int kShort = 1500;
    // Long enough that starting the run never takes it.
    constexpr int kUnwaited = 5000;
    const struct {
        const char* what;
        int limitMs;
        bool waits;
        std::function<bool(const std::string& tool)> run;  // true: the answer a timed-out run gives
    } cases[] = {
        {"capture", kShort, true,
         [&](const std::string& tool) { return platform::runCommandCapture(tool + " >", {}, kShort).empty(); }},
        {"capture with the limit in force", kShort, true,
         [&](const std::string& tool) {
             // The call below passes no limit, so it has to use the one set here.
             platform::setToolLimitsForTests(kShort, platform::kInstallLimitMs);
             return platform::runCommandCapture(tool + " >").empty();
         }},
        {"waited run", kShort, true,
         [&](const std::string& tool) { return !platform::runHidden("cmd /c \"" + tool + "\"", {}, true, kShort); }},
        {"run not waited for", kUnwaited, false,
         [&](const std::string& tool) { return platform::runHidden("cmd /c \"" + tool + "\"", {}, false, kUnwaited); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every case has its own id file, so the ids of an earlier tool cannot be taken for this
        // one's.
        HungTool tool(folder / ("ids" + std::to_string(n++) + ".txt"));
        std::atomic<bool> returned{false};
        bool answer = false;
        ULONGLONG tookMs = 0;
        // The call may block until its limit, so it runs in a second thread while this one looks
        // for the tool.
        platform::JoinableThread runner([&] {
            const ULONGLONG start = GetTickCount64();
            answer = c.run(tool.commandLine());
            tookMs = GetTickCount64() - start;
            // Set last, after the plain variables answer and tookMs; those are read only after
            // join, so they need no lock.
            returned = true;
        });
        const bool caught = tool.caughtRunning(20000);
        // Allows 20 seconds beyond the limit: 21.5 seconds for the short cases, 25 for the run
        // that is not waited for.
        const ULONGLONG deadline = GetTickCount64() + c.limitMs + 20000;
        while (!returned && GetTickCount64() < deadline) Sleep(20);
        // Kept in a variable because ending the tool below may let a late call return, which must
        // still count as too late.
        const bool returnedInTime = returned;
        // Releases a call that is still waiting for the tool; without this, join could block for
        // good.
        if (!returnedInTime) tool.end();
        runner.join();

        EXPECT_TRUE(caught) << c.what;
        EXPECT_TRUE(returnedInTime) << c.what;
        EXPECT_TRUE(answer) << c.what;
        if (c.waits) {
            // The 50 ms allow for a coarse clock: a measured 1460 ms passes for a limit of 1500,
            // as 1510 is not below it.
            EXPECT_GE(tookMs + 50, static_cast<ULONGLONG>(c.limitMs)) << c.what;  // timer granularity
        } else {
            // A run that is not waited for must return before its limit, while the tool is still
            // alive.
            EXPECT_LT(tookMs, static_cast<ULONGLONG>(c.limitMs)) << c.what;
        }
        // The limit is part of this wait because a run not waited for may still have all of it
        // ahead: up to 5000 + 10000 ms for each process.
        EXPECT_TRUE(tool.ended(c.limitMs + 10000)) << c.what << ": tool or cmd still running";
        EXPECT_EQ(platform::firstFileMatching(folder / "*.tmp"), "") << c.what;
    }
}

TEST(FileProbes, RenameRefusedOnlyWhileHeldWithoutSharing) {
    TempFolder folder("lock");
    const std::string path = folder / "disk.vmdk";
    ASSERT_TRUE(platform::writeWholeFile(path, "x"));
    EXPECT_FALSE(platform::fileRefusesRename(path));
    {
        // A share mode of 0 refuses every other open that asks for read, write or delete access,
        // and a rename needs delete access.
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
    // A missing file counts as refused too, so a true answer alone does not prove that someone
    // holds the file.
    EXPECT_TRUE(platform::fileRefusesRename(folder / "missing.vmdk"));
}

TEST(FileProbes, LastWriteTimeInLocalTime) {
    TempFolder folder("time");
    const std::string path = folder / "disk.vmdk";
    ASSERT_TRUE(platform::writeWholeFile(path, "x"));
    // The third field of SYSTEMTIME is the day of the week, so this is 6 May 2024, a Monday, at
    // 07:08:09.010.
    SYSTEMTIME local = {2024, 5, 1, 6, 7, 8, 9, 10};
    FILETIME localFile, utcFile;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFile));
    // File times are kept in UTC, so the local time is converted before it is stored and
    // fileLastWriteTime has to convert it back.
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &utcFile));
    {
        // Writing attributes is all the access SetFileTime needs. The block closes the file,
        // opened without sharing, before its time is read.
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
    // The order of a folder search depends on the file system, so the names are sorted first. "."
    // and ".." are part of the answer, and notes.txt is absent because it is no folder.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "leidian0", "leidian1"}));
    EXPECT_EQ(platform::firstFileMatching(folder / "vms\\leidian0\\*.vmdk"), "data.vmdk");
    EXPECT_EQ(platform::firstFileMatching(folder / "vms\\leidian1\\*.vmdk"), "");
    // A missing parent folder gives an empty list, the same answer as a search without a match.
    EXPECT_TRUE(platform::foldersMatching(folder / "none\\*").empty());
}

TEST(UserName, MatchesTheSystemsAnswer) {
    wchar_t name[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(platform::currentUserName(), platform::narrow(name));
    // Needed besides the comparison, which would also hold if both names were empty.
    EXPECT_FALSE(platform::currentUserName().empty());
}

}  // namespace

// The tool switches are handled before the test framework starts, so a copy started as a tool runs
// no tests.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--print-args") {
        // Wide arguments, printed in GBK like the tools the system reads.
        int count = 0;
        // Takes the arguments from the wide command line, since argv has already been converted to
        // a narrow code page that may lack some characters.
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        std::string line;
        // Starts behind the program path and the switch, and puts "|" before every argument but
        // the first: "a b" and c give "a b|c".
        for (int i = 2; i < count; ++i) line += (i > 2 ? "|" : "") + platform::narrow(args[i]);
        // CommandLineToArgvW returns the array and its texts as one block, so one LocalFree
        // releases both.
        LocalFree(args);
        std::printf("%s\n", line.c_str());  // text mode writes CR LF
        return 0;
    }
    if (argc >= 3 && std::string(argv[1]) == "--hang") {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        // Written as "1234 5678" and a line break, tool first and parent second, the order in
        // which caughtRunning reads them.
        const std::string ids = std::to_string(GetCurrentProcessId()) + " " + std::to_string(parentProcessId()) + "\n";
        platform::writeWholeFile(platform::narrow(args[2]), ids);
        LocalFree(args);
        Sleep(INFINITE);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
