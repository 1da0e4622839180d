/*
 * Grays out popup items that would have nothing to act on, then shows the popup. Selected rows,
 * read from the view, decide the two check items; checked rows, read from the model, decide the
 * other two.
 */
#include "shell/instance_popup.h"

#include <algorithm>

#include "catalogue/instance_list.h"
#include "shell/command_ids.h"

namespace {

void enable(HMENU menu, int id, bool enabled) {
    EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool anyChecked() {
    const std::vector<InstanceRow> rows = instanceList().snapshot();
    return std::any_of(rows.begin(), rows.end(), [](const InstanceRow& row) { return row.checked; });
}

}  // namespace

void showInstancePopup(HWND owner, HMENU popup, const InstanceListView& view) {
    const bool selected = view.selectedCount() > 0;
    enable(popup, kCmdCheckSelected, selected);
    enable(popup, kCmdUncheckSelected, selected);
    const bool checked = anyChecked();
    enable(popup, kCmdViewPackage, checked);
    enable(popup, kCmdScreenSnapshot, checked);
    POINT cursor = {};
    GetCursorPos(&cursor);
    // The owner must be in front, or the popup stays open after a click elsewhere.
    SetForegroundWindow(owner);
    // Without TPM_RETURNCMD the choice is not returned here, and TPM_RIGHTBUTTON lets either mouse
    // button pick an item.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr);
}
