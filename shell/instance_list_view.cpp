#include "shell/instance_list_view.h"

#include <string>
#include <unordered_set>

#include "platform/codepage.h"

namespace {

uint64_t itemId(HWND list, int item) {
    LVITEMW lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    ListView_GetItem(list, &lv);
    return static_cast<uint64_t>(lv.lParam);
}

std::wstring itemText(HWND list, int item, int column) {
    wchar_t buffer[512] = {};
    ListView_GetItemText(list, item, column, buffer, 512);
    return buffer;
}

}  // namespace

void InstanceListView::sync(const std::vector<InstanceRow>& rows) {
    // Cleared however the sync ends: a sync stopped by a throw at the window
    // procedure must not leave the user's own checks ignored for good.
    struct Syncing {
        bool& flag;
        explicit Syncing(bool& flag) : flag(flag) { flag = true; }
        ~Syncing() { flag = false; }
    } during(syncing);
    // Redraw is held off only while rows come and go: switching it back on
    // repaints the whole list, which a changed uptime cell does not need (a
    // changed cell repaints itself).
    bool sameItems = ListView_GetItemCount(list) == static_cast<int>(rows.size());
    for (size_t i = 0; sameItems && i < rows.size(); ++i) sameItems = itemId(list, static_cast<int>(i)) == rows[i].id;
    if (!sameItems) SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    std::unordered_set<uint64_t> live;
    for (const InstanceRow& row : rows) live.insert(row.id);

    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = static_cast<int>(i);
        // Rows only vanish or join at the end, so dropping the vanished items
        // in front of position i lines the view up with the rows again.
        while (item < ListView_GetItemCount(list) && live.count(itemId(list, item)) == 0) {
            ListView_DeleteItem(list, item);
        }
        const InstanceRow& row = rows[i];
        if (item >= ListView_GetItemCount(list) || itemId(list, item) != row.id) {
            LVITEMW lv = {};
            lv.mask = LVIF_PARAM | LVIF_TEXT;
            lv.iItem = item;
            lv.lParam = static_cast<LPARAM>(row.id);
            std::wstring first = platform::widen(row.cells[0]);
            lv.pszText = first.data();
            ListView_InsertItem(list, &lv);
        }
        for (int column = 0; column < kColumnCount; ++column) {
            std::wstring text = platform::widen(row.cells[static_cast<size_t>(column)]);
            if (itemText(list, item, column) != text) ListView_SetItemText(list, item, column, text.data());
        }
        if ((ListView_GetCheckState(list, item) != 0) != row.checked) ListView_SetCheckState(list, item, row.checked);
    }
    while (ListView_GetItemCount(list) > static_cast<int>(rows.size())) {
        ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
    }
    if (!sameItems) {
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, FALSE);
    }
}

void InstanceListView::onItemChanged(const NMLISTVIEW& change, InstanceList& model) {
    if (syncing || !(change.uChanged & LVIF_STATE)) return;
    if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
    // State image 1 is the empty box, 2 the checked one; 0 means none yet.
    const UINT image = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
    if (image == 0) return;
    model.setCheckedById(itemId(list, change.iItem), image == 2);
}

int InstanceListView::selectedCount() const {
    return static_cast<int>(ListView_GetSelectedCount(list));
}

void InstanceListView::setSelectedChecked(InstanceList& model, bool checked) const {
    for (int item = ListView_GetNextItem(list, -1, LVNI_SELECTED); item != -1;
         item = ListView_GetNextItem(list, item, LVNI_SELECTED)) {
        model.setCheckedById(itemId(list, item), checked);
    }
}

void InstanceListView::toggleFocusedCheck(InstanceList& model) const {
    const int item = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    if (item == -1) return;
    model.setCheckedById(itemId(list, item), ListView_GetCheckState(list, item) == 0);
}
