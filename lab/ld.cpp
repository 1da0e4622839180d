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
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4 || std::wstring(argv[1]) != L"-s") return 1;
    std::wstring folder = lab::exeFolder() + L"vms\\leidian" + argv[2] + L"\\";
    std::wstring command = argv[3];
    for (int i = 4; i < argc; ++i) command += std::wstring(L" ") + argv[i];
    if (!booted(folder)) return 0;
    if (command.rfind(L"dumpsys activity", 0) == 0) {
        lab::writeOut("ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)\r\n"
                      "  mFocusedActivity: ActivityRecord{41e2 u0 com.android.launcher3/.Launcher t1}\r\n");
    } else {
        lab::writeOut("/system/bin/sh: " + lab::toCodePage(argv[3], CP_UTF8) + ": not found\r\n");
    }
    return 0;
}
