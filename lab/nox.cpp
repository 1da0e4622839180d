// Nox stand-in, bin\Nox.exe:
//   -clone:NAME -package:PKG   runs instance NAME until quit (this process is the instance)
//   -clone:NAME -quit          tells that instance to end, and returns
// Each start (not -quit) appends NAME to launches.log in the install folder.
#include "lab/lab_common.h"

#include <string>

namespace {

std::wstring userName() {
    wchar_t name[256];
    DWORD size = 256;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

std::string removeAll(std::string text, const std::string& what) {
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
    return text;
}

// The name attribute of the <Instance> whose id, less every "_0", is name.
std::wstring instanceTitle(const std::wstring& name) {
    std::string xml = lab::readFileBytes(L"C:\\Users\\" + userName() +
                                         L"\\AppData\\Local\\MultiPlayerManager\\multiplayer.xml");
    std::string wanted = lab::toCodePage(name, CP_UTF8);
    for (size_t at = xml.find("<Instance "); at != std::string::npos; at = xml.find("<Instance ", at + 1)) {
        std::string element = xml.substr(at, xml.find('>', at) - at);
        if (removeAll(lab::attributeValue(element, "id"), "_0") == wanted)
            return lab::fromUtf8(lab::attributeValue(element, "name"));
    }
    return name;
}

// The product's folder: the one above bin\.
std::wstring installFolder() {
    std::wstring bin = lab::exeFolder();
    bin.pop_back();
    return bin.substr(0, bin.find_last_of(L'\\') + 1);
}

LRESULT CALLBACK playerProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring params = lab::parameterText();
    size_t clone = params.find(L"-clone:");
    if (clone == std::wstring::npos) return 1;
    size_t start = clone + 7;
    size_t end = params.find_first_of(L" \t", start);
    std::wstring name = params.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (name.empty()) return 1;
    std::wstring quitEventName = L"Local\\lab-nox-quit-" + name;

    if (params.find(L" -quit") != std::wstring::npos) {
        HANDLE quit = OpenEventW(EVENT_MODIFY_STATE, FALSE, quitEventName.c_str());
        if (!quit) return 0;
        SetEvent(quit);
        CloseHandle(quit);
        return 0;
    }
    // Every start counts, also one that finds the instance running: tests tell a double start from it.
    lab::appendLine(installFolder() + L"launches.log", lab::toCodePage(name, CP_UTF8));
    if (params.find(L" -package:") == std::wstring::npos) return 1;
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, quitEventName.c_str());
    if (!quit || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    HANDLE disk = lab::holdDisk(lab::firstDisk(lab::exeFolder() + L"BignoxVMS\\" + name + L"\\"));
    if (disk == INVALID_HANDLE_VALUE) return 1;
    if (!lab::openWindow(L"NoxPlayer", instanceTitle(name), playerProc, 400, 700)) return 1;
    int rc = lab::runMessageLoop(quit);
    CloseHandle(disk);
    CloseHandle(quit);
    return rc;
}
