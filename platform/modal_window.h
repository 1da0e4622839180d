// A tool window that opens modally over its owner at 50, 50 and is built
// afresh on each opening, and the calls that worker threads hand to it.
// Windows build only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/handle.h"
#include "platform/window_procedure.h"

namespace platform {

// How long a worker waits for the window to answer a question before it
// takes the window for gone: a UI thread that long stuck will not answer.
constexpr int kUiAnswerLimitMs = 30 * 1000;

// Calls that other threads hand to a window's UI thread. Once the window is
// gone (detach), calls still posted are dropped, so a worker that outlives
// its window never touches it. Shared by the window and its workers.
class PostedCalls {
public:
    void attach(HWND window, UINT message);
    void detach();
    // Any thread. False when the window is gone or the post failed; the call
    // is dropped then.
    bool post(std::function<void()> call);
    // Any thread but the window's: runs read on the UI thread and waits up to
    // limitMs for its value. None when the window is gone, the post failed or
    // the limit passed. Only the posted call holds the promise, so a call that
    // is dropped breaks the wait at once.
    template <typename T, typename Read>
    std::optional<T> ask(Read read, int limitMs = kUiAnswerLimitMs) {
        auto answer = std::make_shared<std::promise<T>>();
        std::future<T> future = answer->get_future();
        if (!post([answer, read] { answer->set_value(read()); })) return std::nullopt;
        answer.reset();
        if (future.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready) return std::nullopt;
        try {
            return future.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }
    // The window's UI thread, on the attached message. Runs every call due;
    // the first exception one of them threw leaves from here after the last.
    void runPending();

private:
    std::mutex lock;
    HWND target = nullptr;                     // guarded by lock
    UINT message = 0;                          // guarded by lock
    std::vector<std::function<void()>> queue;  // guarded by lock
};

// The message on which our windows (the tool windows, the main window) run their posted calls.
constexpr UINT kMsgRunPostedCalls = WM_APP + 100;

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
    HFONT font() const { return asFont(controlFont); }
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
    UniqueFont controlFont;
    std::shared_ptr<PostedCalls> calls = std::make_shared<PostedCalls>();
};

}  // namespace platform
