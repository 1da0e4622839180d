#include "shell/status_texts.h"

bool PendingStatusTexts::put(int pane, const std::string& text, const std::string& planMode) {
    std::lock_guard<std::mutex> guard(lock);
    for (Text& pending : texts) {
        if (pending.pane == pane) {
            pending.text = text;
            pending.planMode = planMode;
            return false;
        }
    }
    texts.push_back({pane, text, planMode});
    return texts.size() == 1;
}

std::vector<std::pair<int, std::string>> PendingStatusTexts::take(const std::function<std::string()>& currentPlanMode) {
    std::vector<Text> taken;
    {
        std::lock_guard<std::mutex> guard(lock);
        taken.swap(texts);
    }
    std::vector<std::pair<int, std::string>> shown;
    bool modeRead = false;
    std::string mode;
    for (Text& each : taken) {
        if (!each.planMode.empty()) {
            if (!modeRead) mode = currentPlanMode ? currentPlanMode() : std::string();
            modeRead = true;
            if (each.planMode != mode) continue;
        }
        shown.emplace_back(each.pane, std::move(each.text));
    }
    return shown;
}
