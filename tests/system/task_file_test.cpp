// Runs against the per-user folder of the current user (the test prefix's under
// Wine), starting each case without a task folder.
#include "automation/task_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/emulator_kind.h"
#include "core/settings.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace {

// Checks the per-product task settings files in the real per-user folder. The selection held in
// the shared productState() decides which file readTaskSetting and writeTaskSetting use, so a case
// selects a product first and then reads or writes. SetUp and TearDown reset that selection and
// delete the task folder, which keeps cases independent.
class TaskFiles : public ::testing::Test {
protected:
    void SetUp() override {
        productState().reset();
        base = perUserFolder();
        ASSERT_FALSE(base.empty());
        // Noted before the case can create the folder, so TearDown removes it only if it was
        // absent.
        hadBrelon = platform::fileExists(base + "brelon");
        removeTaskFolder();
    }
    void TearDown() override {
        removeTaskFolder();
        // Unlike remove_all, this takes only an empty folder and throws on a filled one, so the
        // task folder has to go first.
        if (!hadBrelon) std::filesystem::remove(TempFolder::nativePath(base + "brelon"));
        productState().reset();
    }
    void removeTaskFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(TempFolder::nativePath(base + "brelon\\task"), ignored);
    }

    std::string base;
    bool hadBrelon = false;
};

TEST_F(TaskFiles, PathPerProductKey) {
    const struct {
        const char* key;
        const char* file;
    } cases[] = {{"leidian", "leidian.task.ini"}, {"yeshen", "yeshen.task.ini"}, {"xiaoyao", "xiaoyao.task.ini"},
                 {"", ".task.ini"}};
    for (const auto& c : cases) EXPECT_EQ(TaskFile(c.key).path(), base + "brelon\\task\\" + c.file) << c.key;
}

// Reading has a side effect: the folder appears, but the product's file does not.
TEST_F(TaskFiles, ReadOnAFreshMachineCreatesTheFolderOnly) {
    productState().setSelectedKind(kNoxName, "yeshen");
    EXPECT_EQ(readTaskSetting("index"), "");
    EXPECT_TRUE(platform::fileExists(base + "brelon\\task"));
    EXPECT_FALSE(platform::fileExists(TaskFile("yeshen").path()));
}

TEST_F(TaskFiles, BindingsAndMissingKeys) {
    productState().setSelectedKind(kLdPlayerName, "leidian");
    writeTaskSetting("leidian0", "1");
    writeTaskSetting("leidian1", "0");
    writeTaskSetting("index", "3");
    EXPECT_EQ(readTaskSetting("leidian0"), "1");
    EXPECT_EQ(readTaskSetting("leidian1"), "0");
    EXPECT_EQ(readTaskSetting("leidian2"), "");
    EXPECT_EQ(readTaskSetting("index"), "3");

    // Names the same file the free functions just wrote, hence leidian1 reads 0.
    const TaskFile file = TaskFile::selected();
    EXPECT_EQ(file.readOr("leidian1", "-1"), "0");   // present: its value
    EXPECT_EQ(file.readOr("leidian2", "-1"), "-1");  // missing: the fallback
    file.write("leidian3", "");
    EXPECT_EQ(file.readOr("leidian3", "-1"), "");  // present though empty
}

TEST_F(TaskFiles, EachProductKeepsItsOwnFile) {
    productState().setSelectedKind(kLdPlayerName, "leidian");
    writeTaskSetting("index", "2");
    writeTaskSetting("same-name", "1");
    productState().setSelectedKind(kMemuName, "xiaoyao");
    EXPECT_EQ(readTaskSetting("index"), "");
    EXPECT_EQ(readTaskSetting("same-name"), "");
    writeTaskSetting("index", "5");
    productState().setSelectedKind(kLdPlayerName, "leidian");
    EXPECT_EQ(readTaskSetting("index"), "2");
    EXPECT_EQ(readTaskSetting("same-name"), "1");
    // An explicit key reaches xiaoyao's file while leidian is selected.
    EXPECT_EQ(TaskFile("xiaoyao").read("index"), "5");
}

// After the reset in SetUp the key is empty, which leaves just the suffix as file name.
TEST_F(TaskFiles, NoProductUsesTheBareFileName) {
    writeTaskSetting("x", "1");
    EXPECT_TRUE(platform::fileExists(base + "brelon\\task\\.task.ini"));
    EXPECT_EQ(readTaskSetting("x"), "1");
}

}  // namespace
