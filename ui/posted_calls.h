// Handing calls from worker threads to a window's UI thread. Windows build only.
#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ui {

// The message on which our windows (the tool windows, the main window) run their posted calls.
constexpr UINT kMsgRunPostedCalls = WM_APP + 100;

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

}  // namespace ui
