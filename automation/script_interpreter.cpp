/*
 * Executes one script line by classifying it, parsing its arguments and passing the parsed fields
 * to a helper, or by sending the line to adb whole. The helpers act only through ScriptTarget, so
 * the same logic runs on an attached device or a scripted fake. No state is carried from one line
 * to the next. The image and app helpers return nothing, so success merely ends their loop early.
 */
#include "automation/script_interpreter.h"

#include <thread>

#include "automation/image_match.h"
#include "automation/script_line.h"
#include "core/text_utils.h"
#include "device/adb_device.h"
#include "platform/files.h"

namespace {

// A count of 0 or less takes no screenshot. Exits are checked only for a found image, so a pass
// that finds none always ends in the pause.
void clickImage(ScriptTarget& target, const ClickImageLine& line) {
    for (int pass = 0; pass < line.passes; ++pass) {
        // One screenshot serves every image of the pass, also after a tap.
        RgbaImage screen;
        decodePng(target.captureScreen(), screen);
        for (size_t j = 0; j < line.images.size(); ++j) {
            const std::string templateBytes = target.readTemplate(line.images[j]);
            int x = 0, y = 0, x1 = 0, y1 = 0;
            // An image without a whole region is never found.
            if (j >= line.regions.size() || !parseRegion(line.regions[j], x, y, x1, y1)) continue;
            if (!matchDecodedRegion(screen, templateBytes, x, y, x1, y1)) continue;
            // A found image without a usable tap still reaches the exit check: "-1,0" taps nothing
            // yet can end the line.
            if (j < line.taps.size()) {
                const std::vector<std::string> tap = splitAt(line.taps[j], ',');
                if (tap.size() >= 2 && tap[0] != "-1") target.tap(leadingInteger(tap[0]), leadingInteger(tap[1]));
            }
            const std::string number = std::to_string(j);
            // Exits are compared as text, so image 0 matches "0" but not "00". An empty exits
            // field gives one empty part, which equals no number, and all passes run.
            for (const std::string& exit : line.exits) {
                if (exit == number) return;
            }
        }
        target.pause(kImagePassPauseMs);
    }
}

// The focus is checked straight after each start, and the pause follows every miss, the last
// included: three failed tries mean three starts and three pauses.
void runApp(ScriptTarget& target, const RunLine& line) {
    for (int attempt = 0; attempt < line.tries; ++attempt) {
        target.runCommand("shell am start -n " + line.component);
        if (target.focusedActivity() == line.component) return;
        target.pause(kRunTryPauseMs);
    }
}

// Waits for the image to show up; a match only shortens the wait.
void compareImage(ScriptTarget& target, const CompareImageLine& line) {
    if (!line.complete) return;
    for (int pass = 0; pass < line.passes; ++pass) {
        const std::string screenshot = target.captureScreen();
        if (matchImageRegion(screenshot, target.readTemplate(line.image), line.x, line.y, line.x1, line.y1)) return;
        target.pause(kImagePassPauseMs);
    }
}

class DeviceTarget : public ScriptTarget {
public:
    explicit DeviceTarget(AdbDevice& device) : device(device), folder(platform::programFolder()) {}

    void runCommand(const std::string& command) override { device.runCommand(command); }
    void tap(int x, int y) override { device.tap(x, y); }
    std::string captureScreen() override { return device.captureScreen(); }
    std::string focusedActivity() override { return device.getFocusedActivity(0); }
    std::string readTemplate(const std::string& relativePath) override {
        std::string bytes;
        // Clearing drops whatever a failed read may have left, keeping the promise of "" for a
        // missing template.
        if (!platform::readWholeFile(templateFilePath(folder, relativePath), bytes)) bytes.clear();
        return bytes;
    }
    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    AdbDevice& device;
    std::string folder;
};

}  // namespace

void executeScriptLine(ScriptTarget& target, const std::string& line) {
    const ScriptLineKind kind = scriptLineKind(line);
    switch (kind) {
        case ScriptLineKind::Empty:
        case ScriptLineKind::Comment:
            return;
        case ScriptLineKind::ClickImage:
            clickImage(target, parseClickImage(instructionArguments(line, kind)));
            return;
        case ScriptLineKind::Run:
            runApp(target, parseRun(instructionArguments(line, kind)));
            return;
        case ScriptLineKind::CompareImage:
            compareImage(target, parseCompareImage(instructionArguments(line, kind)));
            return;
        case ScriptLineKind::Delay:
            if (const int ms = parseDelay(instructionArguments(line, kind))) target.pause(ms);
            return;
        case ScriptLineKind::Adb:
            // The line goes out untrimmed, since only instructions have their arguments cut out.
            target.runCommand(line);
            return;
    }
}

void executeScriptLine(AdbDevice& device, const std::string& line) {
    DeviceTarget target(device);
    executeScriptLine(target, line);
}
