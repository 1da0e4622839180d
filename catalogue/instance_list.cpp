/*
 * Holds a table of instance rows behind one mutex and tells a single listener when it changes.
 * Reads copy their result out under the lock, so no caller keeps a reference into the table.
 * Writers check their arguments, change the table inside a scoped lock, and call changed() only
 * after that scope has ended and something really changed. Rows are reached by index, by exact
 * name or by id; an index goes stale when an earlier row is deleted, an id does not. PlanList is a
 * simpler locked list of names without a listener.
 */
#include "catalogue/instance_list.h"

#include <algorithm>

int InstanceList::rowCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(rows.size());
}

std::string InstanceList::cell(int row, int column) const {
    std::lock_guard<std::mutex> guard(lock);
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= kColumnCount) return {};
    return rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

bool InstanceList::setCell(int row, int column, const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= kColumnCount) return false;
        std::string& cell = rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
        // Equal text counts as success but skips changed(), so rewriting the same values over and
        // over does not wake the listener.
        if (cell == text) return true;
        cell = text;
    }
    // changed() locks the same mutex, which is not recursive, so the block above must have
    // released it first; calling it inside would deadlock.
    changed();
    return true;
}

std::string InstanceList::cellOfName(const std::string& name, int column) const {
    std::lock_guard<std::mutex> guard(lock);
    if (column < 0 || column >= kColumnCount) return {};
    auto row = std::find_if(rows.begin(), rows.end(), [&](const InstanceRow& r) { return r.name() == name; });
    return row == rows.end() ? std::string() : row->cells[static_cast<size_t>(column)];
}

bool InstanceList::setCellOfName(const std::string& name, int column, const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (column < 0 || column >= kColumnCount) return false;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const InstanceRow& r) { return r.name() == name; });
        if (row == rows.end()) return false;
        std::string& cell = row->cells[static_cast<size_t>(column)];
        if (cell == text) return true;
        cell = text;
    }
    changed();
    return true;
}

int InstanceList::appendRow(const std::array<std::string, kColumnCount>& cells) {
    int index;
    {
        std::lock_guard<std::mutex> guard(lock);
        InstanceRow row;
        row.cells = cells;
        // Ids start at 1 and are not handed out again after a deletion, so an old id cannot hit a
        // newer row.
        row.id = nextId++;
        rows.push_back(std::move(row));
        // Taken before the lock is released, so a concurrent append cannot shift the index
        // returned.
        index = static_cast<int>(rows.size()) - 1;
    }
    changed();
    return index;
}

void InstanceList::deleteRow(int row) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (row < 0 || row >= static_cast<int>(rows.size())) return;
        // Later rows move down by one: after deleting row 2, the former row 3 is row 2. Loops that
        // delete by index should therefore run from the end.
        rows.erase(rows.begin() + row);
    }
    changed();
}

int InstanceList::findRow(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].name() == name) return static_cast<int>(i);
    }
    return -1;
}

bool InstanceList::isChecked(int row) const {
    std::lock_guard<std::mutex> guard(lock);
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].checked;
}

void InstanceList::setChecked(int row, bool checked) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (row < 0 || row >= static_cast<int>(rows.size())) return;
        if (rows[static_cast<size_t>(row)].checked == checked) return;
        rows[static_cast<size_t>(row)].checked = checked;
    }
    changed();
}

void InstanceList::setCheckedById(uint64_t id, bool checked) {
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = std::find_if(rows.begin(), rows.end(), [id](const InstanceRow& r) { return r.id == id; });
        if (it == rows.end() || it->checked == checked) return;
        it->checked = checked;
    }
    changed();
}

std::vector<InstanceRow> InstanceList::snapshot() const {
    std::lock_guard<std::mutex> guard(lock);
    return rows;
}

void InstanceList::setChangeListener(std::function<void()> newListener) {
    std::lock_guard<std::mutex> guard(lock);
    listener = std::move(newListener);
}

void InstanceList::changed() {
    // The listener is copied under the lock and called without it, so it may read or write this
    // list itself. A listener replaced in between can still get this one last call.
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(lock);
        notify = listener;
    }
    if (notify) notify();
}

void PlanList::replace(std::vector<std::string> names) {
    std::lock_guard<std::mutex> guard(lock);
    entries = std::move(names);
}

std::vector<std::string> PlanList::names() const {
    std::lock_guard<std::mutex> guard(lock);
    return entries;
}

void PlanList::clear() {
    std::lock_guard<std::mutex> guard(lock);
    entries.clear();
}

InstanceList& instanceList() {
    static InstanceList* list = new InstanceList;
    return *list;
}

PlanList& planNames() {
    static PlanList* list = new PlanList;
    return *list;
}
