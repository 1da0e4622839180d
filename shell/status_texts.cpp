/*
 * One lock covers both the waiting texts and the asked flag, so a burst of puts from several
 * threads leads to one ask, answered by one take.
 */
#include "shell/status_texts.h"

bool PendingStatusTexts::put(int pane, const std::string& text, const std::string& planMode) {
    std::lock_guard<std::mutex> guard(lock);
    bool found = false;
    for (Text& pending : texts) {
        if (pending.pane == pane) {
            pending.text = text;
            pending.planMode = planMode;
            found = true;
            break;
        }
    }
    if (!found) texts.push_back({pane, text, planMode});
    // The first put after a take gets true, a second one false: the take already due brings its
    // text too.
    return !std::exchange(asked, true);
}

void PendingStatusTexts::postFailed() {
    std::lock_guard<std::mutex> guard(lock);
    asked = false;
}

std::vector<std::pair<int, std::string>> PendingStatusTexts::take(const std::function<std::string()>& currentPlanMode) {
    std::vector<Text> taken;
    {
        std::lock_guard<std::mutex> guard(lock);
        taken.swap(texts);
        asked = false;
    }
    std::vector<std::pair<int, std::string>> shown;
    bool modeRead = false;
    std::string mode;
    for (Text& each : taken) {
        if (!each.planMode.empty()) {
            // Runs after the lock is released, so a slow currentPlanMode holds up no put.
            if (!modeRead) mode = currentPlanMode ? currentPlanMode() : std::string();
            modeRead = true;
            if (each.planMode != mode) continue;
        }
        shown.emplace_back(each.pane, std::move(each.text));
    }
    return shown;
}
