// Mouse actions posted to a real window of this process: what arrives, with
// the point packed as signed 16-bit values and, for the wheel and the context
// menu, converted to screen coordinates.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "catalogue/window_tiling.h"

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    int x, y;
    bool operator==(const Received&) const = default;
};

std::vector<Received> received;

LRESULT CALLBACK recordProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_CONTEXTMENU) {
        received.push_back({message, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class PostedMouse : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = recordProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MnqMouseTarget";
        RegisterClassW(&wc);
        // A popup has no frame: its client origin is its window origin.
        window = CreateWindowExW(0, L"MnqMouseTarget", L"target", WS_POPUP, 120, 80, 200, 100, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        received.clear();
    }
    void TearDown() override { DestroyWindow(window); }

    // Every message posted so far has arrived once the queue is empty.
    std::vector<Received> drain() {
        MSG msg;
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return received;
    }

    platform::WindowHandle handle() const { return reinterpret_cast<platform::WindowHandle>(window); }
    HWND window = nullptr;
};

TEST_F(PostedMouse, LeftPressAboveTheClientAreaKeepsItsSign) {
    postMouseAction(handle(), 50, -2, 0, 3);
    postMouseAction(handle(), -40, 600, 0, 4);
    const std::vector<Received> expected = {
        {WM_MOUSEMOVE, MK_RBUTTON, 50, -2},
        {WM_LBUTTONDOWN, MK_LBUTTON, 50, -2},
        {WM_MOUSEMOVE, MK_RBUTTON, -40, 600},
        {WM_LBUTTONUP, 0, -40, 600},
    };
    EXPECT_EQ(drain(), expected);
}

TEST_F(PostedMouse, WheelAndContextMenuCarryScreenPoints) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    ASSERT_EQ(origin.x, 120);
    postMouseAction(handle(), 10, 20, 5, 0);
    postMouseAction(handle(), 10, 20, 2, 3);
    const std::vector<Received> expected = {
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_MBUTTON, static_cast<WORD>(-120)), origin.x + 10, origin.y + 20},
        {WM_MOUSEMOVE, MK_RBUTTON, 10, 20},
        {WM_RBUTTONDOWN, MK_RBUTTON, 10, 20},
        {WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), origin.x + 10, origin.y + 20},
    };
    EXPECT_EQ(drain(), expected);
}

}  // namespace
