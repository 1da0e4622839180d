// What the screenshot assistant works out without its window: the picker's
// items, the typed rectangle, and where a cut-out is saved. GBK texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/instance_list.h"

struct CaptureRange {
    int x = 0;
    int y = 0;
    int x1 = 0;
    int y1 = 0;
};

// "x,y,x1,y1": the first four parts of the text split at every ",", each the
// integer part of its leading number (0 when it has none); further parts are
// ignored. None with fewer than four parts.
std::optional<CaptureRange> parseCaptureRange(const std::string& rangeText);

// "[" + adb port + "]" + name of every running row, in list order.
std::vector<std::string> screenshotPickerItems(const std::vector<InstanceRow>& rows);

// The port inside the brackets of a picker item; "" when nothing is picked.
std::string pickedPort(const std::string& pickerText);

// programFolder has no trailing "\". The range text names the file as typed.
std::string templateFolder(const std::string& programFolder);
std::string templateSavePath(const std::string& programFolder, const std::string& rangeText);

// A range text that names a file in the template folder and nothing else:
// digits, signs, points, commas and blanks only (no folder, no name that
// Windows refuses).
bool isTemplateName(const std::string& rangeText);

// "保存": the cut-out's bytes as the file the range text names, replacing one
// of that name. Refused (nothing written) for a text that isTemplateName
// does not take.
enum class TemplateSave { Saved, Refused, Failed };
TemplateSave saveTemplate(const std::string& programFolder, const std::string& rangeText, const std::string& cutOut);

// The message for each outcome.
inline constexpr const char* kTemplateSaved = "保存到 imageTmp 成功";
inline constexpr const char* kTemplateRefused = "范围只能包含数字、正负号、小数点、逗号和空格，未保存";
inline constexpr const char* kTemplateFailed = "保存到 imageTmp 失败";
