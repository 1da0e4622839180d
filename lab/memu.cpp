// MEmu player stand-in: "MEmu.exe NAME" runs machine NAME until its process
// is ended: a frameless window titled with the machine's name_tag whose title
// widget follows posted drags (press above the widget and drag down: narrower
// by the drag's length; press inside: the window moves by the release point,
// in the widget's coordinates), as the window tiling expects.
#include "lab/lab_common.h"

#include <algorithm>
#include <string>

namespace {

const wchar_t kClass[] = L"Qt5QWindowIcon";
const int kTitleHeight = 32;
const int kMinWidth = 160;

HWND titleWidget = nullptr;
POINT pressedAt{};
bool pressed = false;

POINT pointOf(LPARAM lp) { return {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

void finishDrag(POINT releasedAt) {
    HWND frame = GetParent(titleWidget);
    RECT r;
    GetWindowRect(frame, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (pressedAt.y < 0) {
        int newWidth = std::max<int>(kMinWidth, width - (releasedAt.y - pressedAt.y));
        SetWindowPos(frame, nullptr, 0, 0, newWidth, height * newWidth / width, SWP_NOMOVE | SWP_NOZORDER);
    } else {
        // The release point, not its distance from the press, is how far the window goes.
        SetWindowPos(frame, nullptr, r.left + releasedAt.x, r.top + releasedAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

// A dark bar with the machine's title, so that screenshots tell the windows apart.
void paintTitle(HWND widget) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(widget, &ps);
    RECT r;
    GetClientRect(widget, &r);
    HBRUSH bar = CreateSolidBrush(RGB(38, 50, 56));
    FillRect(dc, &r, bar);
    DeleteObject(bar);
    wchar_t title[256] = {};
    GetWindowTextW(GetParent(widget), title, 256);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    r.left += 8;
    DrawTextW(dc, title, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    EndPaint(widget, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    bool isTitle = window == titleWidget;
    switch (msg) {
    case WM_SIZE:
        if (!isTitle && titleWidget) MoveWindow(titleWidget, 0, 0, LOWORD(lp), kTitleHeight, TRUE);
        break;
    case WM_PAINT:
        if (isTitle) {
            paintTitle(window);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        if (isTitle) pressedAt = pointOf(lp), pressed = true;
        return 0;
    case WM_LBUTTONUP:
        if (isTitle && pressed) finishDrag(pointOf(lp));
        pressed = false;
        return 0;
    case WM_DESTROY:
        if (!isTitle) PostQuitMessage(0);
        break;
    }
    return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::wstring name = lab::parameterText();
    if (name.empty()) return 1;
    // Every start counts, also one that finds the machine running: tests tell a double start from it.
    lab::appendLine(lab::exeFolder() + L"launches.log", lab::toCodePage(name, CP_UTF8));
    std::wstring folder = lab::exeFolder() + L"MemuHyperv VMs\\" + name + L"\\";
    // Failing to take the disk means the machine is missing or already running.
    HANDLE disk = lab::holdDisk(lab::firstDisk(folder));
    if (disk == INVALID_HANDLE_VALUE) return 1;
    std::string machine = lab::readFileBytes(folder + name + L".memu");
    std::wstring title = lab::fromUtf8(lab::attributeValue(machine, "value", "<GuestProperty name=\"name_tag\""));
    if (title.empty()) title = L"逍遥模拟器";
    HWND frame = lab::openWindow(kClass, title, windowProc, 960, 560, WS_POPUP | WS_VISIBLE, 100, 100);
    if (!frame) return 1;
    titleWidget = CreateWindowExW(0, kClass, L"main-frame-title-widgetWindow", WS_CHILD | WS_VISIBLE, 0, 0, 960,
                                  kTitleHeight, frame, nullptr, instance, nullptr);
    int rc = lab::runMessageLoop();
    CloseHandle(disk);
    return rc;
}
