#include "device/apk_install.h"

#include <string_view>

std::string installingFileText(int fileNumber) {
    return "安装第" + std::to_string(fileNumber) + "个";
}

std::vector<std::string> takenApkPaths(const std::string& droppedPaths) {
    static constexpr std::string_view kSeparator = "\r\n";
    static constexpr std::string_view kSuffix = ".apk";
    std::vector<std::string> taken;
    size_t start = 0;
    for (;;) {
        const size_t end = droppedPaths.find(kSeparator, start);
        const std::string_view part =
            std::string_view(droppedPaths).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The size test guards the subtraction, which would wrap for a part under four characters.
        // An empty drop gives one empty part, rejected here.
        if (part.size() >= kSuffix.size() && part.substr(part.size() - kSuffix.size()) == kSuffix)
            taken.emplace_back(part);
        if (end == std::string::npos) break;
        start = end + kSeparator.size();
    }
    return taken;
}

bool apkInstallSucceeded(const std::string& installOutput) {
    return installOutput.find("Success") != std::string::npos;
}

void installApksOnDevices(ApkInstallLists& lists, const ApkInstaller& install) {
    const int files = lists.fileCount();
    for (int file = 0; file < files; ++file) {
        const std::string path = lists.filePath(file);
        lists.setFileStatus(file, kApkInstalling);
        const int targets = lists.targetCount();
        for (int target = 0; target < targets; ++target) {
            if (!lists.targetTicked(target)) continue;
            lists.setTargetStatus(target, installingFileText(file + 1));
            const bool installed = install(lists.targetPort(target), path);
            lists.setTargetStatus(target, installed ? kApkInstalled : kApkInstallFailed);
        }
        lists.setFileStatus(file, kApkInstalled);
    }
}
