// LDPlayer player stand-in: "dnplayer.exe index=N" runs instance leidianN
// until its process is ended, holding the instance's disk image meanwhile.
// Each start appends leidianN to launches.log beside the program.
#include "lab/lab_common.h"

#include <string>

namespace {

std::wstring userName() {
    wchar_t name[256];
    DWORD size = 256;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

// The player name as the configuration file holds it, under the flat key.
std::wstring playerName(const std::wstring& instance) {
    std::wstring path = L"C:\\Users\\" + userName() + L"\\AppData\\Roaming\\ChangZhi2\\config\\" + instance +
                        L".config";
    std::string json = lab::readFileBytes(path);
    size_t key = json.find("\"statusSettings.playerName\"");
    if (key == std::string::npos) return {};
    size_t colon = json.find(':', key);
    size_t open = colon == std::string::npos ? colon : json.find('"', colon);
    size_t close = open == std::string::npos ? open : json.find('"', open + 1);
    if (close == std::string::npos) return {};
    return lab::fromUtf8(json.substr(open + 1, close - open - 1));
}

std::wstring indexParameter() {
    std::wstring params = lab::parameterText();
    size_t at = params.find(L"index=");
    if (at == std::wstring::npos) return {};
    size_t start = at + 6;
    size_t end = params.find_first_of(L" \t", start);
    return params.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

LRESULT CALLBACK playerProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring index = indexParameter();
    if (index.empty()) return 1;
    std::wstring instance = L"leidian" + index;
    // Every start counts, also one that finds the instance running: tests tell a double start from it.
    lab::appendLine(lab::exeFolder() + L"launches.log", lab::toCodePage(instance, CP_UTF8));
    // Failing to take the disk means the instance is missing or already running.
    HANDLE disk = lab::holdDisk(lab::firstDisk(lab::exeFolder() + L"vms\\" + instance + L"\\"));
    if (disk == INVALID_HANDLE_VALUE) return 1;
    std::wstring title = playerName(instance);
    if (title.empty()) title = L"雷电模拟器-" + index;
    if (!lab::openWindow(L"LDPlayerMainFrame", title, playerProc, 960, 560)) return 1;
    int rc = lab::runMessageLoop();
    CloseHandle(disk);
    return rc;
}
