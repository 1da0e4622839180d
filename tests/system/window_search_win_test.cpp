// The window search on real windows of this test process: module, class and
// title as the desktop reports them, hidden windows, children and bounds.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/window_search.h"
#include "platform/codepage.h"

namespace {

// Runs the window search against real windows that the fixture creates and destroys around each
// case. There are two top-level windows of one class, one shown and one hidden, and the shown one
// holds a child that in turn holds a button. The cases look these up by module, class and title,
// compare the reported records with what the Windows API says, and list the nested windows.
constexpr const wchar_t* kTopClass = L"MnqSearchTop";
constexpr const wchar_t* kChildClass = L"MnqSearchChild";

// Runs again for every case. Once the class exists RegisterClassW fails, which is ignored because
// the first registration still serves.
void registerClass(const wchar_t* name) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The search speaks in integer handles, with -1 for no window, so each HWND is converted before
// comparing.
platform::WindowHandle handleOf(HWND window) {
    return reinterpret_cast<platform::WindowHandle>(window);
}

std::string ownModuleName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    // Keeps what follows the last backslash. Without one, npos + 1 wraps to 0 and the whole text
    // stays.
    return platform::narrow(p.substr(p.find_last_of(L'\\') + 1));
}

class RealWindows : public ::testing::Test {
protected:
    void SetUp() override {
        registerClass(kTopClass);
        registerClass(kChildClass);
        shown = CreateWindowExW(0, kTopClass, L"逍遥多开7 search", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 300,
                                200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Same class as the shown window but without WS_VISIBLE, so only visibility and title tell
        // the two apart.
        hidden = CreateWindowExW(0, kTopClass, L"hidden box", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        child = CreateWindowExW(0, kChildClass, L"title widget", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, shown, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        // BUTTON is a system class and needs no registration.
        grandchild = CreateWindowExW(0, L"BUTTON", L"ok", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, child, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(shown && hidden && child && grandchild);
    }
    void TearDown() override {
        DestroyWindow(hidden);
        // Destroying the parent also destroys child and grandchild.
        DestroyWindow(shown);
    }

    HWND shown = nullptr, hidden = nullptr, child = nullptr, grandchild = nullptr;
};

TEST_F(RealWindows, TopWindowByModuleClassAndTitle) {
    const std::string exe = ownModuleName();
    struct Case {
        const char* what;
        std::string exe, cls, title;
        bool found;
    } cases[] = {
        {"all three", exe, "MnqSearchTop", "多开7", true},
        {"title part alone", "", "", "逍遥多开7 sea", true},
        {"other module", "MEmu.exe", "MnqSearchTop", "多开7", false},
        {"class differs in case", exe, "mnqsearchtop", "多开7", false},
        {"hidden windows are not listed", exe, "MnqSearchTop", "hidden box", false},
    };
    for (const Case& c : cases) {
        // An empty string leaves that criterion out, as the title-only case shows; the title
        // matches as a part, the class only in exact case.
        const platform::WindowHandle found = findTopWindow(c.exe, c.cls, c.title);
        if (c.found) EXPECT_EQ(found, handleOf(shown)) << c.what;
        else EXPECT_EQ(found, -1) << c.what;
    }
    // With no criterion the answer is no window, not the first one on the desktop.
    EXPECT_EQ(findTopWindow(), -1) << "nothing given";
}

TEST_F(RealWindows, ClassAloneFindsHiddenWindowsToo) {
    // Both top-level windows share the class, so the visible one has to go before the hidden one
    // can be the expected match.
    DestroyWindow(shown);
    // Cleared so that TearDown does not pass on a handle that is already destroyed.
    shown = nullptr;
    EXPECT_EQ(findTopWindow("", "MnqSearchTop"), handleOf(hidden));
}

TEST_F(RealWindows, RecordsAndQueriesOfOneWindow) {
    std::vector<WindowRecord> records;
    listVisibleWindows(records);
    auto record = std::find_if(records.begin(), records.end(),
                               [&](const WindowRecord& r) { return r.windowHandle == handleOf(shown); });
    // Fatal, because the lines below dereference the iterator.
    ASSERT_NE(record, records.end());
    EXPECT_EQ(record->className, "MnqSearchTop");
    EXPECT_EQ(record->windowTitle, "逍遥多开7 search");
    EXPECT_EQ(record->processId, GetCurrentProcessId());
    EXPECT_EQ(record->threadId, GetCurrentThreadId());
    EXPECT_EQ(getProcessModuleName(GetCurrentProcessId()), ownModuleName());
    EXPECT_EQ(getWindowProcessId(handleOf(shown)), GetCurrentProcessId());
    EXPECT_EQ(getWindowTitle(handleOf(shown)), "逍遥多开7 search");
    EXPECT_EQ(getWindowClassName(handleOf(child)), "MnqSearchChild");
    RECT rect;
    // The expected bounds come from the system, not from the creation arguments. Width and height
    // are differences, right minus left and bottom minus top.
    GetWindowRect(shown, &rect);
    const WindowBounds bounds = getWindowBounds(handleOf(shown));
    EXPECT_EQ(bounds.left, rect.left);
    EXPECT_EQ(bounds.top, rect.top);
    EXPECT_EQ(bounds.width, rect.right - rect.left);
    EXPECT_EQ(bounds.height, rect.bottom - rect.top);
}

TEST_F(RealWindows, ChildrenAtEveryDepthAndTheClassFilter) {
    std::vector<platform::WindowHandle> list;
    listChildWindows(handleOf(shown), list);
    // The parent is listed before the window nested in it.
    EXPECT_EQ(list, (std::vector<platform::WindowHandle>{handleOf(child), handleOf(grandchild)}));
    // Each call replaces the list's contents. This class filter ignores case, unlike the one in
    // findTopWindow.
    listChildWindows(handleOf(shown), list, "mnqsearchCHILD");
    EXPECT_EQ(list, std::vector<platform::WindowHandle>{handleOf(child)});
    listChildWindows(handleOf(shown), list, "button");
    EXPECT_EQ(list, std::vector<platform::WindowHandle>{handleOf(grandchild)});
}

}  // namespace
