// The batch APK install without its window: which dropped paths are taken,
// and the run that installs every file on every ticked instance.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The status texts of both lists.
inline constexpr const char* kApkInstalling = "安装中";
inline constexpr const char* kApkInstalled = "安装完成";
// A target's status after an install that did not take.
inline constexpr const char* kApkInstallFailed = "安装失败";
// "安装第" + fileNumber + "个": the target's status while that file installs on it.
std::string installingFileText(int fileNumber);

// The parts of a drop's paths, joined by CR LF, whose last four characters
// are exactly ".apk" (a name ending in ".APK" is not taken), in drop order.
// No part is tested for existence or compared with earlier drops.
std::vector<std::string> takenApkPaths(const std::string& droppedPaths);

// What the run reads and writes of the window's two lists: the file list
// (path, status) and the target list (tick, adb port, status). Rows are
// 0-based. The window's implementation does each call on its UI thread.
class ApkInstallLists {
public:
    virtual ~ApkInstallLists() = default;
    virtual int fileCount() = 0;
    virtual std::string filePath(int row) = 0;
    virtual void setFileStatus(int row, const std::string& text) = 0;
    virtual int targetCount() = 0;
    virtual bool targetTicked(int row) = 0;
    virtual std::string targetPort(int row) = 0;
    virtual void setTargetStatus(int row, const std::string& text) = 0;
};

// adb prints "Success" for an install that took; an unreachable device, a
// refused package or a run that timed out print none.
bool apkInstallSucceeded(const std::string& installOutput);

// install(port, path) installs one file on the instance of that adb port and
// returns when the install ended: true when it took.
using ApkInstaller = std::function<bool(const std::string& port, const std::string& path)>;

// Files outer, targets inner, one install at a time. The file count is read
// once, so files dropped meanwhile are left out; each target's tick is read
// at its turn, so a tick changed during the run counts from its next turn.
// A target shows "安装完成" or "安装失败" after each install; a file ends with
// "安装完成" once its turn is over either way.
void installApksOnDevices(ApkInstallLists& lists, const ApkInstaller& install);
