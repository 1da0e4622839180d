// The instance list: the live table of the selected product's instances, one
// row per instance name, and the plan list derived from it.
//
// Rows are written by the list monitor (columns 0-5 and 7), by boots and the
// API (column 6) and by the user (check boxes); every access takes the list's
// lock, and the main window mirrors the rows into its list view on the UI
// thread when notified.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum InstanceColumn : int {
    kColumnRowNumber = 0,
    kColumnName = 1,
    kColumnTitle = 2,
    kColumnRunState = 3,
    kColumnAdbPort = 4,
    kColumnUptime = 5,
    kColumnFeedback = 6,
    kColumnPlanMark = 7,
    kColumnCount = 8,
};

struct InstanceRow {
    std::array<std::string, kColumnCount> cells;
    bool checked = false;
    uint64_t id = 0;  // stable while the row exists, for the view's mirror

    const std::string& name() const { return cells[kColumnName]; }
};

class InstanceList {
public:
    int rowCount() const;
    // "" for a row or column out of range.
    std::string cell(int row, int column) const;
    // False (and nothing changed) for a row or column out of range.
    bool setCell(int row, int column, const std::string& text);
    // The cell of the first row with that name, found and read under one
    // lock; "" when no row has that name.
    std::string cellOfName(const std::string& name, int column) const;
    // Finds the row and writes it under one lock, so a row removed meanwhile
    // never gets another row's text. False when no row has that name.
    bool setCellOfName(const std::string& name, int column, const std::string& text);
    // Returns the new row's index.
    int appendRow(const std::array<std::string, kColumnCount>& cells);
    void deleteRow(int row);
    // First row whose name equals name exactly, -1 when none.
    int findRow(const std::string& name) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setCheckedById(uint64_t id, bool checked);
    std::vector<InstanceRow> snapshot() const;

    // Called after every change, from the changing thread, outside the lock.
    void setChangeListener(std::function<void()> listener);

private:
    void changed();

    mutable std::mutex lock;
    std::vector<InstanceRow> rows;
    uint64_t nextId = 1;
    std::function<void()> listener;
};

// The names of the rows bound to the run plan, in list order; rebuilt by every
// list cycle before its scheduler tick.
class PlanList {
public:
    void replace(std::vector<std::string> names);
    std::vector<std::string> names() const;
    void clear();

private:
    mutable std::mutex lock;
    std::vector<std::string> entries;
};

// The process-wide objects. They are never freed: threads may still use them
// while the process exits.
InstanceList& instanceList();
PlanList& planNames();
