// aapt stand-in: "aapt dump badging APK" prints the lab APK's own bytes,
// which the tests write as the badging text that the real tool would print.
#include <windows.h>
#include <shellapi.h>

#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4 || std::wstring(argv[1]) != L"dump" || std::wstring(argv[2]) != L"badging") {
        const char* usage = "usage: aapt dump badging FILE\r\n";
        DWORD done = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, static_cast<DWORD>(strlen(usage)), &done, nullptr);
        return 1;
    }
    HANDLE apk = CreateFileW(argv[3], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (apk == INVALID_HANDLE_VALUE) {
        const char* error = "ERROR: dump failed because no AndroidManifest.xml found\r\n";
        DWORD done = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), error, static_cast<DWORD>(strlen(error)), &done, nullptr);
        return 1;
    }
    char chunk[65536];
    DWORD got = 0, done = 0;
    while (ReadFile(apk, chunk, sizeof chunk, &got, nullptr) && got > 0)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), chunk, got, &done, nullptr);
    CloseHandle(apk);
    return 0;
}
