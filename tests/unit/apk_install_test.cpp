// The batch APK install without its window: the dropped paths it takes and
// the order and texts of its run, against lists that record every call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/apk_install.h"

namespace {

using Paths = std::vector<std::string>;

TEST(TakenApkPaths, KeepsPartsEndingInLowerCaseApk) {
    const struct {
        const char* label;
        std::string dropped;
        Paths taken;
    } cases[] = {
        {"file, upper-case name, folder", "C:\\in\\a.apk\r\nC:\\in\\b.APK\r\nC:\\in", {"C:\\in\\a.apk"}},
        {"nothing dropped", "", {}},
        {"the suffix alone", ".apk", {".apk"}},
        {"too short", "apk", {}},
        {"mixed case", "a.Apk\r\nb.apK", {}},
        {"blank after the suffix", "a.apk ", {}},
        {"suffix inside the name", "a.apk.txt", {}},
        {"same file twice", "a.apk\r\na.apk", {"a.apk", "a.apk"}},
        {"CR LF at the end", "a.apk\r\n", {"a.apk"}},
        {"empty parts", "\r\n\r\nb.apk", {"b.apk"}},
        // Only CR LF separates: a lone LF or CR stays inside the part.
        {"lone LF", "a.apk\nb.apk", {"a.apk\nb.apk"}},
        {"lone CR", "a.txt\rb.apk\r\nc.apk", {"a.txt\rb.apk", "c.apk"}},
        {"GBK path and blanks", "D:\\我的 文件\\游戏 1.apk", {"D:\\我的 文件\\游戏 1.apk"}},
    };
    for (const auto& c : cases) EXPECT_EQ(takenApkPaths(c.dropped), c.taken) << c.label;
}

struct Target {
    std::string port;
    bool ticked;
};

// Lists that log every write and install as one line each; the hook runs
// inside each install, to change the lists as a user might meanwhile.
class RecordingLists : public ApkInstallLists {
public:
    RecordingLists(Paths files, std::vector<Target> targets) : files(std::move(files)), targets(std::move(targets)) {}

    int fileCount() override { return static_cast<int>(files.size()); }
    std::string filePath(int row) override { return files.at(static_cast<size_t>(row)); }
    void setFileStatus(int row, const std::string& text) override {
        log.push_back("file " + std::to_string(row) + " " + text);
    }
    int targetCount() override { return static_cast<int>(targets.size()); }
    bool targetTicked(int row) override { return targets.at(static_cast<size_t>(row)).ticked; }
    std::string targetPort(int row) override { return targets.at(static_cast<size_t>(row)).port; }
    void setTargetStatus(int row, const std::string& text) override {
        log.push_back("target " + std::to_string(row) + " " + text);
    }

    // hook's answer is the install's outcome.
    void run(std::function<bool(int installNumber)> hook = {}) {
        int installs = 0;
        installApksOnDevices(*this, [&](const std::string& port, const std::string& path) {
            log.push_back("install " + port + " " + path);
            ++installs;
            return hook ? hook(installs) : true;
        });
    }

    Paths files;
    std::vector<Target> targets;
    Paths log;
};

TEST(InstallApksOnDevices, FilesOuterTickedTargetsInner) {
    RecordingLists lists({"C:\\a 1.apk", "C:\\b.apk"}, {{"21503", true}, {"21513", false}, {"21523", true}});
    lists.run();
    const Paths expected = {
        "file 0 安装中",
        "target 0 安装第1个", "install 21503 C:\\a 1.apk", "target 0 安装完成",
        "target 2 安装第1个", "install 21523 C:\\a 1.apk", "target 2 安装完成",
        "file 0 安装完成",
        "file 1 安装中",
        "target 0 安装第2个", "install 21503 C:\\b.apk", "target 0 安装完成",
        "target 2 安装第2个", "install 21523 C:\\b.apk", "target 2 安装完成",
        "file 1 安装完成",
    };
    EXPECT_EQ(lists.log, expected);
}

// A failed install shows on its target only; the run goes on, and the
// file's turn still ends with "安装完成".
TEST(InstallApksOnDevices, FailedInstallShowsOnItsTarget) {
    RecordingLists lists({"a.apk", "b.apk"}, {{"1", true}, {"2", true}});
    lists.run([](int install) { return install != 2; });  // a.apk on 2 fails
    const Paths expected = {
        "file 0 安装中",
        "target 0 安装第1个", "install 1 a.apk", "target 0 安装完成",
        "target 1 安装第1个", "install 2 a.apk", "target 1 安装失败",
        "file 0 安装完成",
        "file 1 安装中",
        "target 0 安装第2个", "install 1 b.apk", "target 0 安装完成",
        "target 1 安装第2个", "install 2 b.apk", "target 1 安装完成",
        "file 1 安装完成",
    };
    EXPECT_EQ(lists.log, expected);
}

TEST(ApkInstallSucceeded, OnlyAnAnswerThatSaysSuccess) {
    const struct {
        const char* output;
        bool succeeded;
    } cases[] = {
        {"Performing Streamed Install\r\nSuccess\r\n", true},
        {"Success", true},
        {"Performing Streamed Install\r\n", false},
        {"adb: failed to install a.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\r\n", false},
        {"", false},
        {"success\r\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(apkInstallSucceeded(c.output), c.succeeded) << c.output;
}

TEST(InstallApksOnDevices, NoTargetTickedOnlyMovesTheFileStatus) {
    RecordingLists lists({"a.apk", "b.apk"}, {{"21503", false}});
    lists.run();
    EXPECT_EQ(lists.log, (Paths{"file 0 安装中", "file 0 安装完成", "file 1 安装中", "file 1 安装完成"}));
}

TEST(InstallApksOnDevices, NoFileInstallsNothing) {
    RecordingLists lists({}, {{"21503", true}});
    lists.run();
    EXPECT_TRUE(lists.log.empty());
}

// Each tick is read at its row's turn: a tick changed during an earlier
// install counts for the rows that come after it.
TEST(InstallApksOnDevices, ReadsEachTickAtItsTurn) {
    RecordingLists lists({"a.apk", "b.apk"}, {{"1", true}, {"2", false}, {"3", true}});
    lists.run([&](int install) {
        if (install == 1) lists.targets[1].ticked = true;   // during a.apk on 1: 2 gets a.apk
        if (install == 4) lists.targets[2].ticked = false;  // during b.apk on 1: 3 is left out
        return true;
    });
    Paths installs;
    for (const std::string& line : lists.log)
        if (line.rfind("install ", 0) == 0) installs.push_back(line);
    EXPECT_EQ(installs, (Paths{"install 1 a.apk", "install 2 a.apk", "install 3 a.apk", "install 1 b.apk",
                               "install 2 b.apk"}));
}

// The file count is fixed when the run starts.
TEST(InstallApksOnDevices, FileDroppedDuringTheRunIsLeftOut) {
    RecordingLists lists({"a.apk"}, {{"1", true}});
    lists.run([&](int) {
        lists.files.push_back("late.apk");
        return true;
    });
    EXPECT_EQ(lists.log, (Paths{"file 0 安装中", "target 0 安装第1个", "install 1 a.apk", "target 0 安装完成",
                                "file 0 安装完成"}));
}

}  // namespace
