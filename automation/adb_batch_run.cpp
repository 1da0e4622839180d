#include "automation/adb_batch_run.h"

#include "automation/progress.h"
#include "automation/script_line.h"

BatchScriptLines batchScriptLines(const std::string& text) {
    return std::make_shared<const std::vector<std::string>>(splitScriptLines(text));
}

std::string batchProgressText(size_t line, size_t count) {
    return std::to_string(progressPercent(static_cast<long long>(line), static_cast<long long>(count))) + "%";
}

void runBatchLines(const std::vector<std::string>& lines, const BatchRunnerSteps& steps) {
    if (!steps.showStatus(kBatchStatusStarting)) return;
    steps.attach();
    const size_t count = lines.size();
    for (size_t i = 1; i <= count; ++i) {
        // Before the line, so the last one runs while the cell shows 100%.
        if (!steps.showStatus(steps.progressPrefix + batchProgressText(i, count))) return;
        steps.runLine(lines[i - 1]);
    }
    steps.showStatus(steps.doneText);
}
