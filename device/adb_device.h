// The device controller: addresses one emulator instance and runs command
// lines for it through the command interpreter, reading back what they print.
// A controller belongs to the thread that created it; many controllers run
// at once in different threads.
#pragma once

#include <optional>
#include <string>
#include <vector>

class AdbDevice {
public:
    // initAdbDevice: writes the adb files into the program folder when
    // "\adb\adb.exe" is missing there.
    AdbDevice();

    std::string getApkComponent(const std::string& apkPath);
    void setSharedPicturesDir(const std::string& folder);
    // In adb mode a port that is missing or not decimal addresses no device:
    // every command is then refused without running the tool.
    void attach(const std::string& host, const std::string& port, bool ldMode = false,
                const std::string& index = {});
    int listDevices(std::vector<std::string>& serials);
    std::string runCommand(const std::string& command, bool wait = true);
    void execCommand(const std::string& command, bool wait = true);
    bool checkConnected();
    void tap(int x, int y);
    void swipe(int x1, int y1, int x2, int y2, int duration = 0);
    void pressKey(int keyCode);
    std::string installApk(const std::string& apkPath);
    void inputText(const std::string& text);
    void sendLuaInput(const std::string& message);
    void startActivity(const std::string& packageName, const std::string& activityName,
                       bool onlyIfNotFocused = false);
    void forceStop(const std::string& packageName);
    std::string getFocusedActivity(int source = 0);
    std::string readDeviceFile(const std::string& devicePath);
    void writeDeviceFile(const std::string& text, const std::string& devicePath);
    void pushFile(const std::string& localPath, const std::string& devicePath);
    void scanMediaFile(const std::string& devicePath);
    // The screen as PNG bytes; empty when the device gave none.
    std::string captureScreen();
    void clearAppData(const std::string& packageName);
    void forwardScriptPort();
    void runLuaScript(const std::string& scriptName);
    void uploadLuaScript(const std::string& scriptName, const std::string& scriptSource);
    std::string dumpUiXml();
    void enableDebug();

    // The command texts of one runCommand, each to be followed by the
    // temporary file's path: the connect step ("" in LDPlayer mode) and the
    // command. Empty when the address is no address of one device: a port
    // that is missing or not decimal, or a host that could reach the command
    // line as anything but a host.
    struct CommandPlan {
        std::string connect;
        std::string command;
    };
    std::optional<CommandPlan> planCommand(const std::string& command) const;
    // The same for execCommand: whole program command lines, no interpreter.
    std::optional<CommandPlan> planExec(const std::string& command) const;
    // The same for a command given as separate arguments, run without the
    // interpreter: the connect line ("" when there is none) and the tool's
    // arguments, addressing first.
    struct ProgramPlan {
        std::string connect;
        std::vector<std::string> arguments;
    };
    std::optional<ProgramPlan> planProgram(const std::vector<std::string>& command) const;
    // "...devices > " and "...connect HOST:PORT > " / "... -s INDEX a > ".
    std::string devicesCommand() const;
    std::optional<std::string> checkCommand() const;

    const std::string& host() const { return deviceHost; }
    const std::string& port() const { return devicePort; }
    const std::string& tool() const { return toolPath; }
    bool inLdMode() const { return ldMode; }
    const std::string& index() const { return ldIndex; }
    const std::string& picturesDir() const { return sharedPicturesDir; }
    bool debugging() const { return debugMode; }

private:
    std::string runCommandWithin(const std::string& command, bool wait, int limitMs);
    // In adb mode, the adb server once per program run, before the first device command.
    void startServer() const;
    // The lines of planCommand and planExec; ending follows each ("" or the redirection).
    std::optional<CommandPlan> planLines(const std::string& command, const char* ending) const;
    std::string quotedTool() const { return "\"" + toolPath + "\""; }
    bool addressUsable() const;

    std::string deviceHost;
    std::string devicePort;
    std::string toolPath;
    bool ldMode = false;
    std::string ldIndex;
    std::string sharedPicturesDir;
    bool debugMode = false;
};

// One request to the device-side script engine (1 = POST, else GET). The
// response body's bytes unchanged; "" when the request fails.
std::string scriptEngineRequest(const std::string& url, int method = 0, const std::string& bodyText = {},
                                const std::string& cookie = {}, const std::string& bodyBytes = {});

// The headers of scriptEngineRequest, in the order they are set.
std::vector<std::pair<std::string, std::string>> scriptEngineHeaders(const std::string& cookie);
