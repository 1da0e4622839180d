// What one ADB batch run does, apart from its window: the run's own lines,
// the status texts and one device runner's steps.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A run's lines, read once when the run starts. Shared by that run's runners
// only and never changed: a later run reads the file again into a list of
// its own. The list goes with the last runner that holds it.
using BatchScriptLines = std::shared_ptr<const std::vector<std::string>>;

// The text split at every CR LF pair (a lone LF or CR does not split); a
// final CR LF gives a last, empty line, an empty text no line at all.
BatchScriptLines batchScriptLines(const std::string& text);

// The texts of a row's status cell.
inline constexpr const char* kBatchStatusStarting = "正在解析";
inline constexpr const char* kBatchStatusDone = "解析完成";
// Shown before line (from 1) of count runs: the progress percentage and "%".
std::string batchProgressText(size_t line, size_t count);

// What a runner does to its row and its device; the window's runner hands in
// the posted cell writes and a device controller, the boot's automatic script
// its feedback column, tests a recorder.
struct BatchRunnerSteps {
    // False when the row is gone: nothing more is run or shown.
    std::function<bool(const std::string& text)> showStatus;
    std::function<void()> attach;
    // Returns when the line is done; a line that fails says nothing.
    std::function<void(const std::string& line)> runLine;
    // Before each percentage, and the text after the last line.
    std::string progressPrefix;
    std::string doneText = kBatchStatusDone;
};

// "正在解析", attach, then for each line its percentage followed by the line
// itself, then the done text. Every line runs, whatever the ones before did,
// for as long as the row is there.
void runBatchLines(const std::vector<std::string>& lines, const BatchRunnerSteps& steps);
