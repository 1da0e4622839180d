// A handler that throws inside a callback of the system: the exception never
// unwinds through user32, so the process lives and the window still answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/other_windows.h"
#include "ui/modal_window.h"

namespace {

constexpr UINT kMsgOwn = WM_APP + 7;
constexpr int kIdThrow = 1001;
constexpr int kIdAnswer = 1002;

enum class Thrower { Command, OwnMessage, CloseQuery };

// Throws once in the chosen handler, then answers a command that closes it.
class ThrowingWindow : public ui::ModalWindow {
public:
    explicit ThrowingWindow(Thrower where) : where(where) {}

    bool answered = false;
    int closeQueries = 0;

protected:
    void onCreate() override {
        // Posted, so they arrive through the modal loop's DispatchMessage;
        // the own message is sent, through SendMessage.
        if (where == Thrower::OwnMessage) SendMessageW(handle(), kMsgOwn, 0, 0);
        if (where == Thrower::Command) PostMessageW(handle(), WM_COMMAND, kIdThrow, 0);
        if (where == Thrower::CloseQuery) close();
        PostMessageW(handle(), WM_COMMAND, kIdAnswer, 0);
    }
    void onCommand(int id, int) override {
        if (id == kIdThrow) throw std::runtime_error("command");
        if (id == kIdAnswer) {
            answered = true;
            close();
        }
    }
    bool onCloseQuery() override {
        // The first close request fails: the window must stay for the answer.
        if (where == Thrower::CloseQuery && ++closeQueries == 1) throw std::runtime_error("close");
        return true;
    }
    bool onMessage(UINT message, WPARAM, LPARAM, LRESULT&) override {
        if (message == kMsgOwn) throw std::runtime_error("own message");
        return false;
    }

private:
    Thrower where;
};

TEST(SystemBoundary, AThrowingWindowHandlerLeavesTheWindowAnswering) {
    const struct {
        const char* what;
        Thrower where;
    } cases[] = {
        {"a command", Thrower::Command},
        {"a sent message", Thrower::OwnMessage},
        {"a close request", Thrower::CloseQuery},
    };
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    for (const auto& c : cases) {
        ThrowingWindow window(c.where);
        EXPECT_NO_THROW(window.run(owner, "boundary", 200, 100)) << c.what;
        EXPECT_TRUE(window.answered) << c.what;
        EXPECT_EQ(window.handle(), nullptr) << c.what << ": closed by the answer only";
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
    }
    DestroyWindow(owner);
}

TEST(SystemBoundary, AThrowingWindowVisitorEndsTheEnumerationAndReachesTheCaller) {
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    for (int i = 0; i < 3; ++i) {
        CreateWindowExW(0, L"STATIC", L"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    }
    int visits = 0;
    const auto throwing = [&visits](platform::WindowHandle) -> bool {
        ++visits;
        throw std::runtime_error("visit");
    };
    EXPECT_THROW(platform::enumTopWindows(throwing), std::runtime_error);
    EXPECT_EQ(visits, 1) << "the enumeration goes on after the throw";
    visits = 0;
    EXPECT_THROW(platform::enumChildWindows(reinterpret_cast<platform::WindowHandle>(parent), throwing),
                 std::runtime_error);
    EXPECT_EQ(visits, 1);
    // And the next one runs as ever.
    int children = 0;
    EXPECT_TRUE(platform::enumChildWindows(reinterpret_cast<platform::WindowHandle>(parent),
                                           [&children](platform::WindowHandle) { return ++children > 0; }));
    EXPECT_EQ(children, 3);
    DestroyWindow(parent);
}

}  // namespace
