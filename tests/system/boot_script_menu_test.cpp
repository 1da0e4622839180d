// The boot-script popup and the window procedure in front of the main window,
// on a window of the test's own with the main window's first two menus.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "automation/script_names.h"
#include "core/settings.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/boot_script_menu.h"
#include "shell/main_window_proc.h"
#include "shell/process_state.h"

namespace {

// What the main window does with a rebuild asked from another thread, done
// here by the test's own message loop.
constexpr UINT kMsgRebuild = WM_APP + 10;

// Gives a window a menu bar shaped like the main window's, puts four files in the script folder,
// and checks both the popup that rebuildBootScriptMenu adds and the command handling that
// hookMainWindowProc puts in front of the window. The chosen script travels through the autoAdb
// setting, which the tests compare with the check marks. The tests look the popup up again after a
// rebuild, since a rebuild may replace it. The setting and the script folder are the program's
// own, so the fixture restores the one and clears its files from the other.
std::string itemText(HMENU menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return platform::narrow(text);
}

class BootScriptMenu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::createFolder(folder);
        for (const char* name : files) platform::writeWholeFile(folder + "\\" + name, "shell input tap 1 1\r\n");
        savedAutoAdb = readSetting("autoAdb");

        HMENU bar = CreateMenu();
        HMENU first = CreatePopupMenu();
        HMENU scripts = CreatePopupMenu();
        HMENU autoRun = CreatePopupMenu();
        AppendMenuW(first, MF_STRING, 1001, L"x");
        AppendMenuW(autoRun, MF_STRING, 1012, L"on");
        AppendMenuW(scripts, MF_POPUP, reinterpret_cast<UINT_PTR>(autoRun), L"auto");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(first), L"first");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(scripts), L"scripts");
        window = CreateWindowExW(0, L"STATIC", L"menu test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, bar,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window);
        for (const char* name : files) platform::deleteFile(folder + "\\" + name);
        RemoveDirectoryW(platform::widen(folder).c_str());
        writeSetting("autoAdb", savedAutoAdb);
    }

    HMENU scriptsMenu() { return GetSubMenu(GetMenu(window), 1); }
    // The scripts menu starts with the "auto" item at position 0, so the rebuilt popup is expected
    // behind it at position 1.
    HMENU popup() { return GetSubMenu(scriptsMenu(), 1); }

    const std::string folder = scriptFolder(platform::programFolder());
    const char* files[4] = {"a.txt", "b.txt", "c.txt", "notes.txt.txt"};
    HWND window = nullptr;
    std::string savedAutoAdb;
};

TEST_F(BootScriptMenu, ListsScriptsWithIdsAndChecksTheAutoRunScript) {
    writeSetting("autoAdb", "b");
    rebuildBootScriptMenu(window);
    ASSERT_EQ(GetMenuItemCount(scriptsMenu()), 2);
    EXPECT_EQ(itemText(scriptsMenu(), 1), "开机执行脚本");
    std::vector<std::string> names;
    ASSERT_EQ(listScriptNames(names), 4);
    ASSERT_EQ(GetMenuItemCount(popup()), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(itemText(popup(), i), names[static_cast<size_t>(i)]);
        // Ids are the position plus one, so the four scripts have ids 1 to 4 and 0 stays free.
        EXPECT_EQ(GetMenuItemID(popup(), i), static_cast<UINT>(i + 1));
        const bool checked = GetMenuState(popup(), static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
        EXPECT_EQ(checked, names[static_cast<size_t>(i)] == "b") << names[static_cast<size_t>(i)];
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "notes.txt"), names.end());
}

TEST_F(BootScriptMenu, CheckIsCaseSensitiveAndRebuildsLeaveOnePopup) {
    // "B" differs from the script "b" in case alone, so no item may be checked. After five
    // rebuilds the scripts menu must still hold two items, which shows that a rebuild replaces the
    // earlier popup.
    writeSetting("autoAdb", "B");
    for (int i = 0; i < 5; ++i) rebuildBootScriptMenu(window);
    ASSERT_EQ(GetMenuItemCount(scriptsMenu()), 2);
    for (int i = 0; i < GetMenuItemCount(popup()); ++i) {
        EXPECT_FALSE(GetMenuState(popup(), static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED);
    }
}

// A farm runs for days: each rebuild must give back the popup it replaces.
TEST_F(BootScriptMenu, ARebuildDestroysThePopupItReplaces) {
    rebuildBootScriptMenu(window);
    const HMENU replaced = popup();
    ASSERT_TRUE(IsMenu(replaced));
    rebuildBootScriptMenu(window);
    EXPECT_NE(popup(), replaced);
    EXPECT_FALSE(IsMenu(replaced));
}

TEST_F(BootScriptMenu, WindowProcedureSavesOnlyPopupIds) {
    rebuildBootScriptMenu(window);
    hookMainWindowProc(window, [target = window] { PostMessageW(target, kMsgRebuild, 0, 0); });
    writeSetting("autoAdb", "none");
    for (WPARAM id : {WPARAM(0), WPARAM(100), WPARAM(5), WPARAM(1012), MAKEWPARAM(2, 1)}) {
        SendMessageW(window, WM_COMMAND, id, 0);
        EXPECT_EQ(readSetting("autoAdb"), "none") << id;
    }
    SendMessageW(window, WM_COMMAND, 3, 0);
    EXPECT_EQ(readSetting("autoAdb"), bootScriptNames().nameForId(3).value());
    // Every command asks for a rebuild, which comes back to this thread.
    MSG msg;
    int rebuilds = 0;
    for (int i = 0; i < 100 && rebuilds < 6; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kMsgRebuild) {
                rebuildBootScriptMenu(msg.hwnd);
                ++rebuilds;
            }
            DispatchMessageW(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(rebuilds, 6);  // one per command sent above
    ASSERT_EQ(GetMenuItemCount(scriptsMenu()), 2);
    const std::string chosen = readSetting("autoAdb");
    bool found = false;
    for (int i = 0; i < GetMenuItemCount(popup()); ++i) {
        if (itemText(popup(), i) == chosen) {
            found = true;
            EXPECT_TRUE(GetMenuState(popup(), static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED);
        }
    }
    EXPECT_TRUE(found) << chosen << " among " << GetMenuItemCount(popup());
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prevMainWndProc));
}

}  // namespace
