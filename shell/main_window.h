// The main window: tool buttons, the instance list, the status bar and the
// menus. Created once and kept for the life of the program.
// Call its methods only from the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "shell/instance_list_view.h"
#include "shell/status_texts.h"
#include "shell/tray_icon.h"
#include "ui/posted_calls.h"
#include "ui/window_procedure.h"

// The main window's own messages; everything else that other threads hand to
// it goes through its posted calls.
constexpr UINT kMsgSetMenuCheck = WM_APP + 2;  // sent: wParam command id, lParam checked
constexpr UINT kMsgTrayIcon = WM_APP + 5;      // the notification icon's events, lParam the mouse message

class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Registers the class and creates the window (not yet shown).
    bool create(HINSTANCE instance);
    HWND handle() const { return window; }
    HWND listViewHandle() const { return list; }
    HWND statusBar() const { return status; }
    HMENU instancePopup() const { return popup.get(); }

    void setStatusText(int pane, const std::string& text);
    // 0 stops the relay heartbeat timer.
    void setHeartbeatInterval(unsigned milliseconds);
    void setMenuChecked(int commandId, bool checked);
    // The window's own icon in the notification area, until the window object goes.
    void showTrayIcon();

    // Safe from any thread. A check mark is set when the call returns; the
    // list, the caption and the boot-script popup follow at the UI thread's
    // next turn.
    void requestMenuCheck(int commandId, bool checked);
    void requestInstanceSync();
    void requestBindCaption(const std::string& caption);
    void requestBootScriptMenu();
    // The last text requested for a pane wins; a caller never waits for the
    // UI thread. A text made for a plan mode ("taskType") is dropped when
    // that is no longer the mode by the time it would be shown.
    void requestStatusText(int pane, const std::string& text, const std::string& planMode = {});

private:
    template <typename Window>
    friend LRESULT CALLBACK ui::windowProcedure(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void onCommand(int id);
    void applyBindCaption();
    void applyStatusTexts();
    void onListNotify(const NMHDR& header);
    void onCloseRequest();
    void onTaskbarCreated();
    void onTrayRetryTimer();

    HWND window = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;
    platform::UniqueFont listFont;  // also the buttons and the status bar: they show Chinese too
    platform::UniqueMenu popup;
    platform::UniqueIcon bigIcon;
    platform::UniqueIcon smallIcon;
    std::vector<platform::UniqueIcon> buttonIcons;  // parallel to kButtons
    InstanceListView listView;
    TrayIcon trayIcon;
    UINT taskbarCreated = 0;  // the shell's "TaskbarCreated" message; 0: none
    // How other threads reach the UI thread; calls posted once the window is gone are dropped.
    ui::PostedCalls calls;
    std::atomic<bool> syncPosted{false};
    std::mutex captionLock;
    std::string pendingBindCaption;  // guarded by captionLock
    bool captionDropped = false;     // guarded by captionLock
    PendingStatusTexts statusTexts;
};
