// The main window: tool buttons, the instance list, the status bar and the
// menus. Created once and kept for the life of the program.
// Call its methods only from the UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/gui_handles.h"

class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Registers the class and creates the window (not yet shown).
    bool create(HINSTANCE instance);
    HWND handle() const { return window; }
    HWND instanceList() const { return list; }
    HWND statusBar() const { return status; }
    HMENU instancePopup() const { return popup.get(); }

    void setStatusText(int pane, const std::string& text);
    // 0 stops the relay heartbeat timer.
    void setHeartbeatInterval(unsigned milliseconds);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void onCommand(int id);

    HWND window = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;
    UniqueFont listFont;
    UniqueFont uiFont;
    UniqueMenu popup;
    UniqueIcon bigIcon;
    UniqueIcon smallIcon;
    std::vector<UniqueIcon> buttonIcons;  // parallel to kButtons
};
