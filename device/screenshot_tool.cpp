#include "device/screenshot_tool.h"

#include <string_view>

#include "core/text_utils.h"
#include "platform/files.h"

namespace {

constexpr const char* kRunningState = "开机中";

std::vector<std::string> partsAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            // The text after the last comma counts even when empty: "1,2,3," gives four parts, the
            // last of which parses as 0.
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}

}  // namespace

std::optional<CaptureRange> parseCaptureRange(const std::string& rangeText) {
    const std::vector<std::string> parts = partsAtCommas(rangeText);
    if (parts.size() < 4) return std::nullopt;
    return CaptureRange{leadingInteger(parts[0]), leadingInteger(parts[1]), leadingInteger(parts[2]),
                        leadingInteger(parts[3])};
}

std::vector<std::string> screenshotPickerItems(const std::vector<InstanceRow>& rows) {
    std::vector<std::string> items;
    for (const InstanceRow& row : rows) {
        if (row.cells[kColumnRunState] == kRunningState)
            items.push_back("[" + row.cells[kColumnAdbPort] + "]" + row.cells[kColumnName]);
    }
    return items;
}

std::string pickedPort(const std::string& pickerText) {
    return textBetween(pickerText, "[", "]");
}

std::string templateFolder(const std::string& programFolder) {
    return programFolder + "\\imageTmp";
}

std::string templateSavePath(const std::string& programFolder, const std::string& rangeText) {
    // The range "0,0,50,40" is saved as "0,0,50,40.png" in the template folder.
    return templateFolder(programFolder) + "\\" + rangeText + ".png";
}

bool isTemplateName(const std::string& rangeText) {
    for (char c : rangeText) {
        if (!(c >= '0' && c <= '9') && std::string_view("+-., ").find(c) == std::string_view::npos) return false;
    }
    return true;
}

TemplateSave saveTemplate(const std::string& programFolder, const std::string& rangeText, const std::string& cutOut) {
    if (!isTemplateName(rangeText)) return TemplateSave::Refused;
    platform::createFolder(templateFolder(programFolder));
    return platform::writeWholeFile(templateSavePath(programFolder, rangeText), cutOut) ? TemplateSave::Saved
                                                                                       : TemplateSave::Failed;
}
