// A tool window that opens modally over its owner at 50, 50 and is built
// afresh on each opening. Windows build only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "platform/handle.h"
#include "ui/posted_calls.h"
#include "ui/window_procedure.h"

namespace ui {

class ModalWindow {
public:
    ModalWindow() = default;
    virtual ~ModalWindow();
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

    // Opens the window at 50, 50 with that outer size, owner disabled
    // meanwhile; returns when it is closed.
    void run(HWND owner, const char* caption, int width, int height);

    HWND handle() const { return window; }
    HWND control(int id) const { return GetDlgItem(window, id); }
    // The font of the window's controls ("宋体", 9 points).
    HFONT font() const { return platform::asFont(controlFont); }
    std::shared_ptr<PostedCalls> postedCalls() const { return calls; }
    // Asks the window to close as its close box does.
    void close();

protected:
    virtual void onCreate() {}
    virtual void onCommand(int /*id*/, int /*code*/) {}
    virtual void onNotify(const NMHDR& /*header*/) {}
    // False refuses a close request.
    virtual bool onCloseQuery() { return true; }
    // Any other message; true when handled, with its result in result.
    virtual bool onMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) {
        return false;
    }

private:
    template <typename Window>
    friend LRESULT CALLBACK windowProcedure(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    HWND ownerWindow = nullptr;
    bool ended = false;
    platform::UniqueFont controlFont;
    std::shared_ptr<PostedCalls> calls = std::make_shared<PostedCalls>();
};

}  // namespace ui
