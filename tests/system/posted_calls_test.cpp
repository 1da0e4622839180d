// Calls that worker threads hand to a tool window: a call that cannot reach
// the window is dropped at once, and a worker's wait for an answer has a limit.
#include "ui/modal_window.h"
#include "ui/posted_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

HWND messageWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// Runs the calls posted to window until done() holds.
template <typename Done>
void pumpUntil(HWND window, Done done) {
    MSG message;
    while (!done()) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT) == WAIT_TIMEOUT) continue;
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

LRESULT CALLBACK runCalls(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ui::kMsgRunPostedCalls) {
        reinterpret_cast<ui::PostedCalls*>(GetWindowLongPtrW(window, GWLP_USERDATA))->runPending();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(PostedCalls, APostThatCannotReachTheWindowIsDroppedAndItsWaiterToldAtOnce) {
    HWND window = messageWindow();
    ASSERT_NE(window, nullptr);
    ui::PostedCalls calls;
    calls.attach(window, ui::kMsgRunPostedCalls);
    // Gone without a detach: the post itself fails.
    DestroyWindow(window);
    auto token = std::make_shared<int>(0);
    EXPECT_FALSE(calls.post([token] {}));
    EXPECT_EQ(token.use_count(), 1) << "the call is still held, and nothing will ever run or drop it";
    // A limit far past the test's own: only a broken wait ends this one.
    EXPECT_EQ(calls.ask<int>([] { return 1; }, 24 * 60 * 60 * 1000), std::nullopt);
    // The next post is tried afresh, not taken for one already under way.
    EXPECT_FALSE(calls.post([token] {}));
    EXPECT_EQ(token.use_count(), 1);
}

TEST(PostedCalls, ACallThatThrowsLeavesTheOthersOfItsBatchToRun) {
    HWND window = messageWindow();
    ASSERT_NE(window, nullptr);
    ui::PostedCalls calls;
    calls.attach(window, ui::kMsgRunPostedCalls);
    int ran = 0;
    ASSERT_TRUE(calls.post([&ran] {
        ++ran;
        throw std::runtime_error("first");
    }));
    ASSERT_TRUE(calls.post([&ran] { ++ran; }));
    EXPECT_THROW(calls.runPending(), std::runtime_error);
    EXPECT_EQ(ran, 2) << "a later call of the batch was dropped unrun";
    calls.detach();
    DestroyWindow(window);
}

TEST(PostedCalls, AnAnswerComesFromTheWindowsThreadWithinTheLimit) {
    HWND window = messageWindow();
    ASSERT_NE(window, nullptr);
    ui::PostedCalls calls;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&calls));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(runCalls));
    calls.attach(window, ui::kMsgRunPostedCalls);
    const DWORD uiThread = GetCurrentThreadId();

    // Nobody runs the window's calls meanwhile: the wait ends at its limit.
    std::optional<DWORD> unanswered = 1;
    std::atomic<bool> gaveUp{false};
    std::thread waiter([&] {
        unanswered = calls.ask<DWORD>([] { return GetCurrentThreadId(); }, 200);
        gaveUp = true;
    });
    waiter.join();
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(unanswered, std::nullopt);

    // While the thread runs them, the answer is the window thread's.
    std::optional<DWORD> answered;
    std::atomic<bool> done{false};
    std::thread asker([&] {
        answered = calls.ask<DWORD>([] { return GetCurrentThreadId(); });
        done = true;
    });
    pumpUntil(window, [&] { return done.load(); });
    asker.join();
    EXPECT_EQ(answered, uiThread);

    calls.detach();
    DestroyWindow(window);
}

}  // namespace
