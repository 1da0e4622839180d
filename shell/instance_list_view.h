// Mirrors the instance list into the main window's list view and hands the
// user's check boxes back to it. UI thread only.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "catalogue/instance_list.h"

class InstanceListView {
public:
    explicit InstanceListView(HWND list = nullptr) : list(list) {}
    void attach(HWND listView) { list = listView; }

    // Brings the view to the rows: items of vanished rows go, new rows are
    // appended, texts and check boxes follow. Selections of kept rows stay.
    void sync(const std::vector<InstanceRow>& rows);
    // LVN_ITEMCHANGED: a check box the user toggled goes to the model.
    void onItemChanged(const NMLISTVIEW& change, InstanceList& model);

    int selectedCount() const;
    // The check boxes go through the model; the view follows at its next sync.
    void setSelectedChecked(InstanceList& model, bool checked) const;
    // Nothing without a focused row.
    void toggleFocusedCheck(InstanceList& model) const;

private:
    HWND list;
    bool syncing = false;
};
