#include "automation/run_plan.h"

#include "automation/progress.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string read(const std::function<std::string(const std::string&)>& source, const std::string& key) {
    return source ? source(key) : std::string();
}

// A run time of many digits reads as infinity; the cast below needs a bound
// on both sides (any run time below a second is none).
constexpr double kMaxRunSeconds = 9.0e18;

long long runSecondsOf(const std::string& minutes) {
    const double seconds = leadingNumber(minutes) * 60.0;
    if (seconds >= kMaxRunSeconds) return static_cast<long long>(kMaxRunSeconds);
    if (seconds < 1.0) return 0;
    return static_cast<long long>(seconds);
}

std::string progressText(long long percent) {
    return "，进度:" + std::to_string(percent) + "%";
}

// Advances the index by one entry and boots it; the index is written before
// the boot is queued, so a crash in between skips the entry rather than booting
// it twice.
void dispatchNext(const RunPlanSources& sources, int planIndex, const std::vector<std::string>& names) {
    ++planIndex;
    if (sources.writeTaskSetting) sources.writeTaskSetting("index", std::to_string(planIndex));
    const std::string& entry = names[static_cast<size_t>(planIndex - 1)];
    // An entry already running counts as handled.
    if (sources.isInstanceRunning && sources.isInstanceRunning(entry)) return;
    if (sources.queueBoot) sources.queueBoot(entry);
}

void closeOverdue(const RunPlanSources& sources, long long runSeconds, const std::vector<std::string>& runningNames,
                  const std::vector<int>& runningUptimes) {
    if (!sources.closeInstance) return;
    TimedCloses remembersNothing(0);
    TimedCloses& closes = sources.timedCloses ? *sources.timedCloses : remembersNothing;
    const long long nowMs = sources.clockMs ? sources.clockMs() : 0;
    for (const std::string& name : closes.due(runningNames, runningUptimes, runSeconds, nowMs)) sources.closeInstance(name);
}

}  // namespace

void tickRunPlan(const RunPlanSources& sources, int activeCount, const std::vector<std::string>& runningNames,
                 const std::vector<int>& runningUptimes) {
    const std::string taskType = read(sources.readSetting, "taskType");
    if (taskType != "0" && taskType != "1" && taskType != "3") return;

    const auto show = [&](const std::string& text) {
        if (sources.showStatus) sources.showStatus(text, taskType);
    };
    const std::string active = "  已开机" + std::to_string(activeCount) + "个";
    if (taskType == "0") {
        show("任务计划：无" + active);
        return;
    }

    const int planLimit = leadingInteger(read(sources.readSetting, "taskMax"));
    // The program never writes a negative index; one edited in by hand starts
    // the plan from its first entry.
    int planIndex = std::max(0, leadingInteger(read(sources.readTaskSetting, "index")));
    const std::vector<std::string> names = sources.planNames ? sources.planNames() : std::vector<std::string>();
    const int planCount = static_cast<int>(std::min<size_t>(names.size(), 2147483647));
    const std::string limitAndProgress =
        "，限制" + std::to_string(planLimit) + "个" + progressText(progressPercent(planIndex, planCount));

    if (taskType == "3") {
        show("任务计划：中断模式" + active + limitAndProgress);
        if (activeCount < planLimit && planIndex < planCount) dispatchNext(sources, planIndex, names);
        return;
    }

    const long long runSeconds = runSecondsOf(read(sources.readSetting, "taskRunTime"));
    if (runSeconds <= 0) {
        show("任务计划：定时模式 错误：请先配置运行时长");
        return;
    }
    const int loopPlan = leadingInteger(read(sources.readSetting, "taskRunWhile"));
    show("任务计划：定时模式（" + minutesText(runSeconds) + "分钟）" + active + limitAndProgress);
    if (activeCount < planLimit) {
        if (planIndex >= planCount && loopPlan == 1) planIndex = 0;
        if (planIndex < planCount) dispatchNext(sources, planIndex, names);
    }
    closeOverdue(sources, runSeconds, runningNames, runningUptimes);
}

std::string minutesText(long long seconds) {
    const long long whole = seconds / 60;
    const long long rest = seconds % 60;
    if (rest == 0) return std::to_string(whole);
    // Integer arithmetic, so the truncation is exact: 7 s is 0.1166... minutes.
    const long long hundredths = std::llabs(rest) * 100 / 60;
    std::string text = (seconds < 0 ? "-" : "") + std::to_string(std::llabs(whole)) + ".";
    text += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
    return text;
}
