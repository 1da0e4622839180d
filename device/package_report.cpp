#include "device/package_report.h"

#include "core/text_utils.h"

int collectCheckedPorts(const InstanceList& list, std::vector<CheckedRow>& rows) {
    rows.clear();
    const std::vector<InstanceRow> snapshot = list.snapshot();
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (!snapshot[i].checked) continue;
        const auto& cells = snapshot[i].cells;
        rows.push_back({cells[kColumnAdbPort], cells[kColumnName], cells[kColumnTitle], static_cast<int>(i)});
    }
    return static_cast<int>(rows.size());
}

std::optional<std::string> focusedComponentWord(const std::string& answer) {
    const std::string record = textBetween(answer, "ActivityRecord{", "}");
    size_t from = 0;
    // Steps past two blanks: in "42a u0 com.a/.B t7" from becomes 4, then 7, where the component
    // starts.
    for (int part = 0; part < 2; ++part) {
        const size_t blank = record.find(' ', from);
        if (blank == std::string::npos) return std::nullopt;
        from = blank + 1;
    }
    // Without a further blank the length is npos - from, which still covers the rest.
    return record.substr(from, record.find(' ', from) - from);
}

std::string packageLine(const std::string& name, const std::string& title, const std::string& component) {
    return name + "\t" + title + "\t" + component + "\r\n";
}

std::string packageReport(const InstanceList& list, const std::function<std::string(const std::string& port)>& ask) {
    std::vector<CheckedRow> rows;
    collectCheckedPorts(list, rows);
    std::string lines;
    for (const CheckedRow& row : rows) {
        const std::optional<std::string> component = focusedComponentWord(ask(row.port));
        if (component) lines += packageLine(row.name, row.title, *component);
    }
    return lines;
}
