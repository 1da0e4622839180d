// Runs one line of an ADB batch script on one device. Callers read the
// script, split it into lines and show the progress; a line reports nothing
// back, and whatever it does the next line runs after it.
#pragma once

#include <string>

class AdbDevice;

// What a line needs of its device and of the machine. The program's own is
// an attached device controller; tests script a fake.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // One adb command line for the device, waited for; the output is not used.
    virtual void runCommand(const std::string& command) = 0;
    virtual void tap(int x, int y) = 0;
    // PNG bytes; "" when the device gave no picture.
    virtual std::string captureScreen() = 0;
    virtual std::string focusedActivity() = 0;
    // The bytes of a template file named as scripts name them; "" when missing.
    virtual std::string readTemplate(const std::string& relativePath) = 0;
    virtual void pause(int ms) = 0;
};

// The pauses of the instructions.
inline constexpr int kImagePassPauseMs = 800;
inline constexpr int kRunTryPauseMs = 1000;

void executeScriptLine(ScriptTarget& target, const std::string& line);
// On an attached device controller, templates under the program folder.
void executeScriptLine(AdbDevice& device, const std::string& line);
