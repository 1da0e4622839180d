#include "shell/main_window.h"

#include <commctrl.h>

#include <cstdlib>

#include "catalogue/instance_list.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "shell/boot_script_menu.h"
#include "shell/image_button.h"
#include "shell/instance_popup.h"
#include "shell/main_window_layout.h"
#include "shell/relay_menu.h"
#include "shell/startup.h"
#include "ui/window_table.h"

namespace {

constexpr const wchar_t* kClassName = L"MnqMainWindow";

// Loaded without LR_SHARED, so the caller owns the icon and has to destroy it; here a UniqueIcon
// does.
HICON loadIcon(HINSTANCE instance, int id, int size) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

MainWindow::~MainWindow() {
    calls.detach();
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

bool MainWindow::create(HINSTANCE instance) {
    bigIcon.reset(loadIcon(instance, IDI_APP, 128));
    smallIcon.reset(loadIcon(instance, IDI_APP, GetSystemMetrics(SM_CXSMICON)));

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ui::windowProcedure<MainWindow>;
    wc.hInstance = instance;
    wc.hIcon = bigIcon.get();
    wc.hIconSm = smallIcon.get();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return false;
    taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

    platform::UniqueMenu menuBar(ui::buildMenu(kMenuBar, true));
    popup.reset(ui::buildMenu(kInstancePopup, false));
    // A fixed frame: the controls sit at fixed pixel positions.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    window = CreateWindowExW(0, kClassName, platform::widen(kMainWindowCaption).c_str(), style, CW_USEDEFAULT,
                             CW_USEDEFAULT, kMainWindowWidth, kMainWindowHeight, nullptr, menuBar.get(), instance, this);
    if (!window) return false;
    menuBar.release();  // the window destroys its menu bar
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
    return true;
}

void MainWindow::createControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    listFont.reset(ui::makeFont(kListFontFace, kListFontPoints));

    for (const ButtonLayout& button : kButtons) {
        createImageButton(window, button.id, button.caption, button.left, kButtonTop, kButtonWidth, kButtonHeight,
                          asFont(listFont));
        buttonIcons.emplace_back(loadIcon(instance, button.iconId, kButtonPictureSize));
    }

    list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, kListLeft, kListTop,
                           kListWidth, kListHeight, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdInstanceList)), instance, nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(asFont(listFont)), FALSE);
    listView.attach(list);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    ui::addListColumns(list, kInstanceColumns);

    status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdStatusBar)), instance, nullptr);
    SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(asFont(listFont)), FALSE);
    int edges[std::size(kStatusPanes)] = {};
    int right = 0;
    for (size_t i = 0; i < std::size(kStatusPanes); ++i) {
        right += kStatusPanes[i].width;
        edges[i] = right;
    }
    SendMessageW(status, SB_SETPARTS, std::size(kStatusPanes), reinterpret_cast<LPARAM>(edges));
    for (size_t i = 0; i < std::size(kStatusPanes); ++i) setStatusText(static_cast<int>(i), kStatusPanes[i].text);
}

void MainWindow::setStatusText(int pane, const std::string& text) {
    // The widened text is a temporary that lasts to the end of this statement, which is enough
    // because SendMessageW returns only after the bar has handled it.
    SendMessageW(status, SB_SETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(platform::widen(text).c_str()));
}

void MainWindow::setHeartbeatInterval(unsigned milliseconds) {
    if (milliseconds == 0) {
        KillTimer(window, kRelayHeartbeatTimerId);
    } else {
        // Setting a timer with an id already in use replaces it, so a new interval needs no
        // KillTimer first. Without a callback it arrives as WM_TIMER in handleMessage.
        SetTimer(window, kRelayHeartbeatTimerId, milliseconds, nullptr);
    }
}

void MainWindow::setMenuChecked(int commandId, bool checked) {
    // By command id the search also covers submenus, but only those of the menu bar; items of the
    // instance popup are not reached.
    CheckMenuItem(GetMenu(window), static_cast<UINT>(commandId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

namespace {

// How often a failed add of the notification icon is tried again (at logon
// the notification area may not be there yet).
constexpr UINT kTrayRetryMs = 2000;

}  // namespace

void MainWindow::showTrayIcon() {
    if (!trayIcon.show(window, kTrayIconId, kMsgTrayIcon, smallIcon.get(), kTrayIconTip))
        SetTimer(window, kTrayRetryTimerId, kTrayRetryMs, nullptr);
}

void MainWindow::onTaskbarCreated() {
    if (!trayIcon.wanted() || trayIcon.addAgain()) return;
    SetTimer(window, kTrayRetryTimerId, kTrayRetryMs, nullptr);
    // Hidden with no icon there is no way back: the taskbar button is one.
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWMINNOACTIVE);
}

void MainWindow::onTrayRetryTimer() {
    if (!trayIcon.wanted() || trayIcon.retry()) KillTimer(window, kTrayRetryTimerId);
}

// From another thread this blocks until the UI thread has handled the message. Do not call it
// holding a lock that the UI thread may wait for, or both stand still.
void MainWindow::requestMenuCheck(int commandId, bool checked) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        setMenuChecked(commandId, checked);
    } else {
        SendMessageW(window, kMsgSetMenuCheck, static_cast<WPARAM>(commandId), checked ? 1 : 0);
    }
}

void MainWindow::requestInstanceSync() {
    // One pending call is enough: the sync reads the rows as they are then.
    if (syncPosted.exchange(true)) return;
    const bool posted = calls.post([this] {
        syncPosted = false;
        listView.sync(instanceList().snapshot());
    });
    // Dropped: the next change must post again.
    if (!posted) syncPosted = false;
}

void MainWindow::requestBindCaption(const std::string& caption) {
    std::lock_guard<std::mutex> guard(captionLock);
    if (pendingBindCaption == caption && !captionDropped) return;
    pendingBindCaption = caption;
    // Dropped: the next request posts again, for the same caption too.
    captionDropped = !calls.post([this] { applyBindCaption(); });
}

void MainWindow::requestBootScriptMenu() {
    calls.post([this] { rebuildBootScriptMenu(window); });
}

void MainWindow::applyBindCaption() {
    std::string caption;
    {
        std::lock_guard<std::mutex> guard(captionLock);
        // Copied so that the lock is not held during the menu call and requesting threads are not
        // kept waiting.
        caption = pendingBindCaption;
    }
    std::wstring text = platform::widen(caption);
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    // Only the text is replaced; the item keeps its id, check mark and state.
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    SetMenuItemInfoW(GetMenu(window), kCmdBindInstances, FALSE, &info);
}

void MainWindow::requestStatusText(int pane, const std::string& text, const std::string& planMode) {
    if (statusTexts.put(pane, text, planMode) && !calls.post([this] { applyStatusTexts(); })) statusTexts.postFailed();
}

void MainWindow::applyStatusTexts() {
    for (const auto& [pane, text] : statusTexts.take([] { return readSetting("taskType"); })) setStatusText(pane, text);
}

void MainWindow::onListNotify(const NMHDR& header) {
    switch (header.code) {
        case LVN_ITEMCHANGED:
            // NMLISTVIEW begins with its NMHDR, so for this code the header may be read as the
            // larger structure.
            listView.onItemChanged(reinterpret_cast<const NMLISTVIEW&>(header), instanceList());
            break;
        case NM_RCLICK: showInstancePopup(window, popup.get(), listView); break;
        case NM_DBLCLK: listView.toggleFocusedCheck(instanceList()); break;
        default: break;
    }
}

void MainWindow::onCloseRequest() {
    const int answer = MessageBoxW(window, platform::widen("是否最小化系统？").c_str(), L"",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDNO) {
        trayIcon.remove();
        std::exit(0);  // as the exit routine: releaseProcessState runs, shared objects stay
    }
    // Hidden only while the icon can bring it back.
    ShowWindow(window, closeToTrayShowCommand(trayIcon));
}

LRESULT MainWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            window = hwnd;
            calls.attach(window, ui::kMsgRunPostedCalls);
            break;
        case WM_CREATE:
            createControls();
            onMainWindowCreated(*this);
            return 0;
        case ui::kMsgRunPostedCalls:
            calls.runPending();
            return 0;
        case kMsgSetMenuCheck:
            setMenuChecked(static_cast<int>(wParam), lParam != 0);
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == list) onListNotify(*header);
            break;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            for (size_t i = 0; i < std::size(kButtons); ++i) {
                if (static_cast<int>(item.CtlID) == kButtons[i].id) {
                    drawImageButton(item, buttonIcons[i].get(), kButtonPictureSize);
                    return TRUE;
                }
            }
            break;
        }
        case WM_COMMAND:
            onCommand(LOWORD(wParam));
            return 0;
        case WM_TIMER:
            if (wParam == kRelayHeartbeatTimerId) onRelayHeartbeatTimer(*this);
            if (wParam == kTrayRetryTimerId) onTrayRetryTimer();
            return 0;
        case kMsgTrayIcon:
            onTrayIconEvent(window, lParam);
            return 0;
        case WM_CLOSE:
            // Never destroyed by a close request: it hides, or the program ends.
            onCloseRequest();
            return 0;
        case WM_DESTROY:
            calls.detach();
            PostQuitMessage(0);
            return 0;
        default:
            if (taskbarCreated != 0 && message == taskbarCreated) {
                onTaskbarCreated();
                return 0;
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
