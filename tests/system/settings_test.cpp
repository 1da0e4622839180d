// Runs against the real settings file of the current user (the test prefix's,
// under Wine), starting each case from a machine that never had one.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/codepage.h"
#include "platform/handle.h"
#endif

namespace {

// Exercises the settings reader and writer against the real per-user file. SetUp and TearDown both
// delete the brelon folder, so cases share nothing and may run in any order. A case writes through
// writeSetting, then checks readSetting, the raw bytes of the file, or both. On Windows one case
// also starts this executable again with --write-setting, which main answers by storing two values
// and exiting.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        base = perUserFolder();
        // Names are appended directly to base, so with an empty one every path here would be
        // relative to the current directory.
        ASSERT_FALSE(base.empty());
        // Whatever earlier tests and runs of the program left there (task files, say).
        removeTree(base + "brelon");
        // removeTree reports no failure, so a folder that could not be deleted is caught here.
        ASSERT_FALSE(platform::fileExists(base + "brelon"));
    }
    void TearDown() override { removeTree(base + "brelon"); }

    static void removeTree(const std::string& path);
    std::string fileBytes() {
        std::string bytes;
        platform::readWholeFile(settingsFilePath(), bytes);
        return bytes;
    }

    std::string base;
};

#ifdef _WIN32
// Empties the folder depth first, because RemoveDirectoryW takes only an empty one. For a missing
// path the search fails, the loop is skipped and the last call fails unnoticed.
void SettingsFile::removeTree(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(platform::widen(path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            // Following these two entries would recurse into the folder itself and its parent.
            if (name == L"." || name == L"..") continue;
            const std::string inner = path + "\\" + platform::narrow(name);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(inner);
            else platform::deleteFile(inner);
        } while (FindNextFileW(search, &found));
        // Closed before the folder is removed, since an open search can keep it in place.
        FindClose(search);
    }
    RemoveDirectoryW(platform::widen(path).c_str());
}
#else
void SettingsFile::removeTree(const std::string& path) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    // -f makes a missing folder no error; the quotes hold a path with blanks together.
    std::system(("rm -rf '" + p + "'").c_str());
}
#endif

TEST_F(SettingsFile, FreshMachineReadsEmptyAndCreatesNothing) {
    for (const char* key : {"mnqDefault", "startType", "taskType", "autoAdbState", "taskMax"}) {
        EXPECT_EQ(readSetting(key), "") << key;
    }
    EXPECT_FALSE(platform::fileExists(base + "brelon"));
}

TEST_F(SettingsFile, FirstWriteCreatesFoldersFileAndKey) {
    writeSetting("mnqDefault", "ld");
    EXPECT_TRUE(platform::fileExists(base + "brelon\\config"));
    // Exact bytes: the section line comes first, and each line ends in CR LF.
    EXPECT_EQ(fileBytes(), "[mnq]\r\nmnqDefault=ld\r\n");
    EXPECT_EQ(readSetting("mnqDefault"), "ld");
}

TEST_F(SettingsFile, WriteWhenOnlyTheFoldersExist) {
    ASSERT_TRUE(platform::createFolder(base + "brelon"));
    ASSERT_TRUE(platform::createFolder(base + "brelon\\config"));
    writeSetting("taskMax", "5");
    EXPECT_EQ(readSetting("taskMax"), "5");
}

TEST_F(SettingsFile, RewriteKeepsOneEntryAndTheOtherKeys) {
    writeSetting("startType", "1");
    writeSetting("taskType", "2");
    writeSetting("startType", "0");
    EXPECT_EQ(readSetting("startType"), "0");
    EXPECT_EQ(readSetting("taskType"), "2");
    // The second startType replaced the first in its place, still ahead of taskType.
    EXPECT_EQ(fileBytes(), "[mnq]\r\nstartType=0\r\ntaskType=2\r\n");
}

TEST_F(SettingsFile, ValuesStoredAsPassed) {
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"taskMax", "abc"},
        {"autoAdb", "开机脚本"},
        {"proxyAddr", "丂丄 lead bytes 0x81"},  // GBK lead bytes that code page 1252 leaves unassigned
        {"proxyPort", "3333"},
    };
    // All writes come before the reads, so a write that damaged an earlier entry would show.
    for (const auto& c : cases) writeSetting(c.key, c.value);
    for (const auto& c : cases) EXPECT_EQ(readSetting(c.key), c.value) << c.key;
    // The file holds the GBK bytes themselves.
    EXPECT_NE(fileBytes().find("autoAdb=开机脚本\r\n"), std::string::npos);
}

#ifdef _WIN32
// A second process of this program writes; this one reads afterwards, as the
// program does after a restart.
TEST_F(SettingsFile, ReadableAfterRestart) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --write-setting";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may modify the command line, so it gets the string's own writable buffer.
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    platform::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    // Reading before the child has ended could miss its writes.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(readSetting("mnqDefault"), "xy");
    EXPECT_EQ(readSetting("autoAdb"), "每日任务");
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Handled before any test starts; otherwise the child would run the whole suite and start
    // children of its own.
    if (argc == 2 && std::string(argv[1]) == "--write-setting") {
        writeSetting("mnqDefault", "xy");
        writeSetting("autoAdb", "每日任务");
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
