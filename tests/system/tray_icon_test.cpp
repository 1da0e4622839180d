// The notification icon against a fake notification area: an add that failed
// is tried again, an icon the shell lost is added again, and the close
// question's Yes hides the window only while the icon is there.
#include "shell/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake's state: what it was asked, and whether its next answers succeed.
struct FakeArea {
    bool accept = true;
    std::vector<std::string> calls;  // "add ID" / "delete ID"
    NOTIFYICONDATAW lastAdd = {};
};
FakeArea area;

BOOL WINAPI fakeNotify(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_ADD) {
        area.calls.push_back("add " + std::to_string(data->uID));
        area.lastAdd = *data;
        return area.accept ? TRUE : FALSE;
    }
    if (message == NIM_DELETE) area.calls.push_back("delete " + std::to_string(data->uID));
    return TRUE;
}

constexpr UINT kId = 7;
constexpr UINT kCallback = WM_APP + 5;
HWND const kOwner = reinterpret_cast<HWND>(0x1234);

enum class Step { Show, AddAgain, Retry, Remove };

TEST(TrayIcon, HiddenOnlyWhileTheIconIsThere) {
    const struct {
        const char* what;
        Step step;
        bool accept;              // the notification area's answer to an add
        int showCommand;          // what Yes does afterwards
        std::vector<std::string> calls;  // what the step asked of the area
    } steps[] = {
        {"the first add fails (no notification area yet)", Step::Show, false, SW_MINIMIZE, {"add 7"}},
        {"tried again, still none", Step::Retry, false, SW_MINIMIZE, {"add 7"}},
        {"tried again, there now", Step::Retry, true, SW_HIDE, {"add 7"}},
        {"a retry with the icon there adds nothing", Step::Retry, true, SW_HIDE, {}},
        {"Explorer started again: added again", Step::AddAgain, true, SW_HIDE, {"add 7"}},
        {"started again, and the add fails", Step::AddAgain, false, SW_MINIMIZE, {"add 7"}},
        {"then the retry brings it back", Step::Retry, true, SW_HIDE, {"add 7"}},
        {"removed when the program ends", Step::Remove, true, SW_MINIMIZE, {"delete 7"}},
        {"nothing wanted: no retry", Step::Retry, true, SW_MINIMIZE, {}},
        {"nothing wanted: no add on TaskbarCreated", Step::AddAgain, true, SW_MINIMIZE, {}},
    };
    area = FakeArea();
    TrayIcon icon(fakeNotify);
    for (const auto& s : steps) {
        area.accept = s.accept;
        area.calls.clear();
        switch (s.step) {
            case Step::Show: icon.show(kOwner, kId, kCallback, nullptr, "栖桐群控模拟器"); break;
            case Step::AddAgain: icon.addAgain(); break;
            case Step::Retry: icon.retry(); break;
            case Step::Remove: icon.remove(); break;
        }
        EXPECT_EQ(area.calls, s.calls) << s.what;
        EXPECT_EQ(closeToTrayShowCommand(icon), s.showCommand) << s.what;
    }
}

TEST(TrayIcon, EveryAddCarriesTheOwnerIdCallbackAndTip) {
    area = FakeArea();
    area.accept = false;
    TrayIcon icon(fakeNotify);
    EXPECT_FALSE(icon.show(kOwner, kId, kCallback, nullptr, "栖桐群控模拟器"));
    area.accept = true;
    EXPECT_TRUE(icon.retry());
    EXPECT_EQ(area.lastAdd.hWnd, kOwner);
    EXPECT_EQ(area.lastAdd.uID, kId);
    EXPECT_EQ(area.lastAdd.uCallbackMessage, kCallback);
    EXPECT_EQ(area.lastAdd.uFlags, static_cast<UINT>(NIF_ICON | NIF_MESSAGE | NIF_TIP));
    EXPECT_EQ(std::wstring(area.lastAdd.szTip), L"\u6816\u6850\u7fa4\u63a7\u6a21\u62df\u5668");
}

}  // namespace
