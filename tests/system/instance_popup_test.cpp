// The instance list's popup menu as the main window builds it: its texts,
// separators and command ids.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/handle.h"
#include "shell/command_ids.h"
#include "shell/main_window_layout.h"

namespace {

// Builds the popup from kInstancePopup, reads it back through the Win32 menu functions and
// compares it with the expected texts, order and ids. itemsOf turns the menu into plain Item
// values first, with separators reduced to a fixed text and id, so the test compares data and not
// menu handles.
struct Item {
    std::string text;  // "-" for a separator
    int id;
};

// Addresses the items by position, since separators have no id of their own to find them by. A
// submenu is reported as a failure but does not stop the walk, so the later items are still
// listed.
std::vector<Item> itemsOf(HMENU menu) {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        EXPECT_EQ(info.hSubMenu, nullptr) << "item " << i << " opens no submenu";
        if (info.fType & MFT_SEPARATOR) {
            items.push_back({"-", 0});
            continue;
        }
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back({platform::narrow(text), static_cast<int>(info.wID)});
    }
    return items;
}

// All items of a menu and its submenus.
void collectItems(HMENU menu, std::vector<Item>& items) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back({platform::narrow(text), static_cast<int>(GetMenuItemID(menu, i))});
        if (HMENU sub = GetSubMenu(menu, i)) collectItems(sub, items);
    }
}

TEST(InstancePopup, ItemsInOrder) {
    const platform::UniqueMenu owned(ui::buildMenu(kInstancePopup, false));
    const HMENU popup = owned.get();
    ASSERT_NE(popup, nullptr);
    const std::vector<Item> items = itemsOf(popup);
    const std::vector<Item> expected = {{"勾选框选区域", kCmdCheckSelected},
                                        {"取消勾选区域", kCmdUncheckSelected},
                                        {"-", 0},
                                        {"查看当前包名", kCmdViewPackage},
                                        {"获取屏幕快照", kCmdScreenSnapshot}};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        if (expected[i].text != "-") {
            EXPECT_EQ(items[i].id, expected[i].id) << i;
        }
    }
    // Ids 1 to 99 belong to the boot-script popup; the popup's own must lie elsewhere.
    for (const Item& item : items) {
        if (item.text != "-") {
            EXPECT_GT(item.id, 99) << item.text;
        }
    }
}

TEST(InstancePopup, NeverInTheMenuBar) {
    const platform::UniqueMenu owned(ui::buildMenu(kMenuBar, true));
    const HMENU bar = owned.get();
    ASSERT_NE(bar, nullptr);
    std::vector<Item> barItems;
    collectItems(bar, barItems);
    ASSERT_FALSE(barItems.empty());
    for (const Item& item : barItems) {
        EXPECT_NE(item.text, "模拟器右键菜单");
        for (const MenuRow& row : kInstancePopup) {
            if (row.id != kMenuSeparator) {
                EXPECT_NE(item.id, row.id) << item.text << " carries a command of the popup";
            }
        }
    }
}

// The product items are made from the product table: each row's caption, in
// the table's order, and no command of the bar twice.
TEST(MainMenuBar, ProductItemsFromTheTableWithDistinctIds) {
    HMENU bar = ui::buildMenu(kMenuBar, true);
    ASSERT_NE(bar, nullptr);
    std::vector<Item> items;
    collectItems(bar, items);
    std::vector<std::string> products;
    std::vector<int> ids;
    for (const Item& item : items) {
        if (item.id <= 0) continue;  // a submenu or a separator
        for (int seen : ids) EXPECT_NE(seen, item.id) << item.text;
        ids.push_back(item.id);
        if (const std::optional<size_t> row = productRowOfCommand(item.id)) {
            EXPECT_EQ(*row, products.size()) << item.text;
            products.push_back(item.text);
        }
    }
    ASSERT_EQ(products.size(), kEmulatorKinds.size());
    for (size_t row = 0; row < kEmulatorKinds.size(); ++row) {
        EXPECT_NE(products[row], "") << row;
        EXPECT_EQ(products[row], kEmulatorKinds[row].menuItem) << row;
    }
    DestroyMenu(bar);
}

}  // namespace
