#include "device/adb_deploy.h"

#include <mutex>

#include "platform/files.h"

void deployAdbFiles(const std::string& programFolder) {
    static std::mutex* deploying = new std::mutex;
    std::lock_guard<std::mutex> lock(*deploying);
    const std::string folder = programFolder + "\\adb";
    const std::string adb = folder + "\\adb.exe";
    if (platform::fileExists(adb)) return;

    struct File {
        int id;
        const char* name;
    };
    static constexpr File kFiles[] = {
        {MNQ_IDR_ADB_EXE, "\\adb.exe"},
        {MNQ_IDR_ADB_WIN_API_DLL, "\\AdbWinApi.dll"},
        {MNQ_IDR_ADB_WIN_USB_API_DLL, "\\AdbWinUsbApi.dll"},
    };
    // A build without the adb files writes nothing: an empty adb.exe would
    // stop every later deployment.
    std::string bytes[3];
    for (int i = 0; i < 3; ++i) {
        if (!platform::programResource(kFiles[i].id, bytes[i])) return;
    }
    platform::createFolder(folder);
    for (int i = 0; i < 3; ++i) {
        // A half-written adb.exe would count as deployed for good.
        if (!platform::writeWholeFile(folder + kFiles[i].name, bytes[i]) && i == 0) {
            platform::deleteFile(adb);
            return;
        }
    }
}
