// Texts for the status bar's panes that other threads hand to the UI thread.
// The last text asked for a pane wins. A run-plan text is made for the plan
// mode that its tick read; when the user has chosen another mode by the time
// the UI thread shows it, it is dropped, or a tick that was under way when
// "指令模式" was chosen would replace that mode's text for good.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class PendingStatusTexts {
public:
    // planMode "" for a text that holds in every mode. True when the UI thread
    // has not been asked yet: the caller then asks it to take them.
    bool put(int pane, const std::string& text, const std::string& planMode = {});
    // The ask that put called for could not be made: the texts wait on, and
    // the next put asks again.
    void postFailed();
    // Each pane's last text, without those made for another mode than the one
    // currentPlanMode gives (read once, and only when a text needs it).
    std::vector<std::pair<int, std::string>> take(const std::function<std::string()>& currentPlanMode);

private:
    struct Text {
        int pane;
        std::string text;
        std::string planMode;
    };
    std::mutex lock;
    std::vector<Text> texts;  // guarded by lock
    bool asked = false;       // guarded by lock: the UI thread will take them
};
