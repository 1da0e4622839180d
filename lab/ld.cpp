// LDPlayer console tool stand-in: "ld.exe -s INDEX COMMAND..." prints the
// command's output, and nothing until the instance's Android has booted.
// Booted means: dnplayer holds the disk, and it has run for the instance's
// lab.ini [boot] delaySeconds (the setup writes it; tests change it).
#include "lab/lab_common.h"

#include <shellapi.h>

#include <string>

namespace {

bool booted(const std::wstring& folder) {
    std::wstring disk = lab::firstDisk(folder);
    if (disk.empty() || !lab::diskHeld(disk)) return false;
    // The attributes come from the folder entry, so this works while dnplayer holds the file.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(disk.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](FILETIME t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    long long ranSeconds = (ticks(now) - ticks(data.ftLastWriteTime)) / 10000000;
    int delay = static_cast<int>(GetPrivateProfileIntW(L"boot", L"delaySeconds", 0, (folder + L"lab.ini").c_str()));
    return ranSeconds >= delay;
}

}  // namespace

int main() {
    lab::hangWhenAsked();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4 || std::wstring(argv[1]) != L"-s") return 1;
    std::wstring folder = lab::exeFolder() + L"vms\\leidian" + argv[2] + L"\\";
    std::wstring command = argv[3];
    for (int i = 4; i < argc; ++i) command += std::wstring(L" ") + argv[i];
    // Every call is recorded, booted or not: tests read what the tool received.
    {
        std::string entry;
        for (int i = 3; i < argc; ++i) entry += (i > 3 ? "\t" : "") + lab::toCodePage(argv[i], 936);
        entry += "\r\n";
        HANDLE log = CreateFileW((folder + L"commands.log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, 0, nullptr);
        DWORD done = 0;
        if (log != INVALID_HANDLE_VALUE) {
            WriteFile(log, entry.data(), static_cast<DWORD>(entry.size()), &done, nullptr);
            CloseHandle(log);
        }
    }
    if (!booted(folder)) return 0;
    // The device's Pictures folder is shared with the host as the instance's Pictures\.
    const std::wstring picturesPrefix = L"/storage/sdcard0/Pictures/";
    if ((std::wstring(argv[3]) == L"screencap" || std::wstring(argv[3]) == L"/system/bin/screencap") && argc == 6 &&
        std::wstring(argv[4]) == L"-p" && std::wstring(argv[5]).rfind(picturesPrefix, 0) == 0) {
        CreateDirectoryW((folder + L"Pictures").c_str(), nullptr);
        CopyFileW((folder + L"screen.png").c_str(),
                  (folder + L"Pictures\\" + std::wstring(argv[5]).substr(picturesPrefix.size())).c_str(), FALSE);
        return 0;
    }
    if (command.rfind(L"dumpsys activity", 0) == 0) {
        lab::writeOut("ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)\r\n"
                      "  mFocusedActivity: ActivityRecord{41e2 u0 com.android.launcher3/.Launcher t1}\r\n");
    } else {
        lab::writeOut("/system/bin/sh: " + lab::toCodePage(argv[3], CP_UTF8) + ": not found\r\n");
    }
    return 0;
}
