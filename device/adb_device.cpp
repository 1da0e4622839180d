#include "device/adb_device.h"

#include <mutex>

#include "catalogue/emulator_kind.h"
#include "device/adb_deploy.h"
#include "device/adb_text.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "platform/tool_runs.h"

namespace {

std::string adbToolPath() {
    return platform::programFolder() + "\\adb\\adb.exe";
}

// The temporary path as one argument of a device command.
std::string pathArgument(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : quotedArgument(path);
}

std::string readAndRemove(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    platform::deleteFile(path);
    return bytes;
}

// The captured output of command + a fresh temporary path. Without wait the
// file is read at once; the file is removed once the command has ended.
std::string capture(const std::string& command, bool wait, int limitMs) {
    if (wait) return platform::runCommandCapture(command, {}, limitMs);
    const std::string temp = platform::newTempFile();
    if (temp.empty()) return {};
    const std::string line = platform::captureCommandLine(command, temp);
    std::string bytes;
    platform::readWholeFile(temp, bytes);
    auto finish = [line, temp, limitMs, once = platform::capturesOneProgram(command)] {
        platform::runHidden(line, {}, true, limitMs, once);
        platform::deleteFile(temp);
    };
    if (!platform::startDetachedThread(finish)) finish();
    return bytes;
}

// An adb client that finds no server starts one as a detached process of its
// own, and that server serves every instance's commands. Started by a device
// command it would belong to that run's job and end with it when the run passes
// its limit; so the first command of the program starts it first, outside any
// job. Process-wide: one try per program run, the first caller's.
void startAdbServerOnce(const std::string& tool) {
    static std::mutex* lock = new std::mutex;
    static bool tried = false;
    std::lock_guard<std::mutex> guard(*lock);
    if (tried) return;
    tried = true;
    platform::runServerStart("\"" + tool + "\" start-server");
}

}  // namespace

AdbDevice::AdbDevice() {
    deployAdbFiles(platform::programFolder());
    // Until attach is called, commands go to the adb tool with a host and no port, so planLines
    // adds no connect step.
    toolPath = adbToolPath();
    deviceHost = "127.0.0.1";
}

// captureScreen appends the file name directly, so folder must end with a separator.
void AdbDevice::setSharedPicturesDir(const std::string& folder) {
    sharedPicturesDir = folder;
}

void AdbDevice::attach(const std::string& host, const std::string& port, bool ld, const std::string& index) {
    deviceHost = host;
    devicePort = port;
    if (ld) {
        toolPath = consoleToolPath();
        ldIndex = index;
        ldMode = true;
    } else {
        toolPath = adbToolPath();
        ldMode = false;
    }
}

// adb takes a serial without a port for any device on that host, so a port
// that is missing or not a number addresses nothing at all.
bool AdbDevice::addressUsable() const {
    if (ldMode) return isDecimalText(ldIndex);
    return isPlainAddress(deviceHost) && isDecimalText(devicePort);
}

std::optional<AdbDevice::CommandPlan> AdbDevice::planLines(const std::string& command, const char* ending) const {
    if (!addressUsable()) return std::nullopt;
    CommandPlan plan;
    if (ldMode) {
        plan.command = quotedTool() + " -s " + ldIndex + " " + removeShellWords(command) + ending;
    } else {
        const std::string address = deviceHost + ":" + devicePort;
        plan.connect = quotedTool() + " connect " + address + ending;
        plan.command = quotedTool() + " -s " + address + " " + command + ending;
    }
    return plan;
}

std::optional<AdbDevice::CommandPlan> AdbDevice::planCommand(const std::string& command) const {
    return planLines(command, " > ");
}

std::optional<AdbDevice::CommandPlan> AdbDevice::planExec(const std::string& command) const {
    return planLines(command, "");
}

std::optional<AdbDevice::ProgramPlan> AdbDevice::planProgram(const std::vector<std::string>& command) const {
    const auto lines = planLines("", " > ");
    if (!lines) return std::nullopt;
    ProgramPlan plan{lines->connect, {"-s"}};
    if (ldMode) plan.arguments.push_back(ldIndex);
    else if (devicePort.empty()) plan.arguments.push_back(deviceHost);
    else plan.arguments.push_back(deviceHost + ":" + devicePort);
    plan.arguments.insert(plan.arguments.end(), command.begin(), command.end());
    return plan;
}

std::string AdbDevice::devicesCommand() const {
    return quotedTool() + " devices > ";
}

std::optional<std::string> AdbDevice::checkCommand() const {
    if (!addressUsable()) return std::nullopt;
    if (ldMode) return quotedTool() + " -s " + ldIndex + " a > ";
    return quotedTool() + " connect " + deviceHost + ":" + devicePort + " > ";
}

std::string AdbDevice::runCommand(const std::string& command, bool wait) {
    return runCommandWithin(command, wait, platform::commandLimitMs());
}

void AdbDevice::startServer() const {
    if (!ldMode) startAdbServerOnce(toolPath);
}

std::string AdbDevice::runCommandWithin(const std::string& command, bool wait, int limitMs) {
    const auto plan = planCommand(command);
    if (!plan) return {};
    startServer();
    // Both a new and an existing connection answer with "connected".
    if (!plan->connect.empty() && platform::runCommandCapture(plan->connect).find("connected") == std::string::npos)
        return {};
    return capture(plan->command, wait, limitMs);
}

void AdbDevice::execCommand(const std::string& command, bool wait) {
    const auto plan = planExec(command);
    if (!plan) return;
    startServer();
    if (!plan->connect.empty()) platform::runHidden(plan->connect, {}, true);
    platform::runHidden(plan->command, {}, wait);
}

int AdbDevice::listDevices(std::vector<std::string>& serials) {
    startServer();
    return parseDeviceSerials(platform::runCommandCapture(devicesCommand()), serials);
}

bool AdbDevice::checkConnected() {
    const auto command = checkCommand();
    if (!command) return false;
    startServer();
    const std::string output = platform::runCommandCapture(*command);
    return output.find(ldMode ? "/system/bin/sh" : "connected") != std::string::npos;
}

void AdbDevice::tap(int x, int y) {
    runCommand("shell input tap " + std::to_string(x) + " " + std::to_string(y));
}

void AdbDevice::swipe(int x1, int y1, int x2, int y2, int duration) {
    runCommand("shell input swipe " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) +
               " " + std::to_string(y2) + " " + std::to_string(duration));
}

void AdbDevice::pressKey(int keyCode) {
    runCommand("shell input keyevent " + std::to_string(keyCode));
}

std::string AdbDevice::installApk(const std::string& apkPath) {
    // The path reaches adb without the interpreter, which would expand a
    // "%NAME%" in it even between quotes.
    if (apkPath.empty()) return {};
    const auto plan = planProgram({"install", "-r", apkPath});
    if (!plan) return {};
    startServer();
    if (!plan->connect.empty() && platform::runCommandCapture(plan->connect).find("connected") == std::string::npos)
        return {};
    // Copying and installing a large package takes minutes, far past a command's limit.
    return platform::runProgramCapture(toolPath, plan->arguments, platform::installLimitMs());
}

void AdbDevice::inputText(const std::string& text) {
    // Quoted for the host's interpreter only: adb joins its arguments with
    // blanks, so the device gets the same text as without the quotes.
    const std::string argument = quotedArgument(text);
    if (argument.empty()) return;
    runCommand("shell input text " + argument);
}

void AdbDevice::startActivity(const std::string& packageName, const std::string& activityName,
                              bool onlyIfNotFocused) {
    const std::string component = packageName + "/" + activityName;
    // Compared as text: a short and a full spelling of the same activity differ, and the start
    // command is then sent.
    if (onlyIfNotFocused && getFocusedActivity(0) == component) return;
    runCommand("shell am start -n " + component);
}

void AdbDevice::forceStop(const std::string& packageName) {
    runCommand("shell am force-stop " + packageName);
}

void AdbDevice::clearAppData(const std::string& packageName) {
    runCommand("shell pm clear " + packageName);
}

std::string AdbDevice::getFocusedActivity(int source) {
    // The pipe belongs to the host's interpreter: findstr runs there, and the redirection added at
    // the end catches its matching lines instead of the whole dump.
    if (source == 0) return focusedComponentFrom(runCommand("shell dumpsys activity | findstr mFocusedActivity"));
    if (source == 1) return componentFromActivities(runCommand("shell dumpsys activity activities"));
    return {};
}

std::string AdbDevice::readDeviceFile(const std::string& devicePath) {
    // A file of its own per call, so concurrent reads never mix; the pull
    // overwrites it, a failed pull leaves it empty.
    const std::string host = platform::newTempFile();
    if (host.empty()) return {};
    runCommand("pull " + devicePath + " " + pathArgument(host));
    return readAndRemove(host);
}

void AdbDevice::writeDeviceFile(const std::string& text, const std::string& devicePath) {
    const std::string host = platform::newTempFile();
    if (host.empty() || !platform::writeWholeFile(host, text)) {
        // Nothing is pushed when the text could not be written, so the device file is left alone.
        if (!host.empty()) platform::deleteFile(host);
        return;
    }
    // Has to be a waiting call, as the host file is deleted right after it.
    runCommand("push " + pathArgument(host) + " " + devicePath);
    platform::deleteFile(host);
}

void AdbDevice::pushFile(const std::string& localPath, const std::string& devicePath) {
    std::string bytes;
    // An unreadable local file counts as empty, and whatever was read of it is dropped, so no
    // partial content is pushed.
    if (!platform::readWholeFile(localPath, bytes)) bytes.clear();
    writeDeviceFile(bytes, devicePath);
}

void AdbDevice::scanMediaFile(const std::string& devicePath) {
    // The first broadcast announces a mounted volume, the second names a single file for the media
    // index; Android versions differ in which they accept from the shell.
    runCommand("shell am broadcast -a android.intent.action.MEDIA_MOUNTED -d file://" + devicePath);
    runCommand("shell am broadcast -a android.intent.action.MEDIA_SCANNER_SCAN_FILE -d file://" + devicePath);
}

std::string AdbDevice::captureScreen() {
    if (ldMode) {
        // Removed first, so that a device that does not answer gives no
        // earlier picture.
        const std::string shared = sharedPicturesDir + "test.png";
        platform::deleteFile(shared);
        // The Pictures folder is shared with the host, so the picture is read there without a
        // pull. The call must wait, or the read would come before the picture.
        runCommand("shell /system/bin/screencap -p /storage/sdcard0/Pictures/test.png");
        std::string bytes;
        platform::readWholeFile(shared, bytes);
        return bytes;
    }
    // A host file of its own per capture, so that captures of many devices at
    // once never read each other's screens.
    const std::string host = platform::newTempFile();
    if (host.empty()) return {};
    runCommand("shell /system/bin/screencap -p /sdcard/screenshot.png");
    runCommand("pull /sdcard/screenshot.png " + pathArgument(host));
    return readAndRemove(host);
}

std::string AdbDevice::dumpUiXml() {
    const std::string host = platform::newTempFile();
    if (host.empty()) return {};
    // The one byte 20 is what a dump that never arrives reads as.
    platform::writeWholeFile(host, std::string(1, '\x14'));
    runCommand("shell uiautomator dump /sdcard/ui.xml");
    runCommand("pull /sdcard/ui.xml " + pathArgument(host));
    return readAndRemove(host);
}

std::string AdbDevice::getApkComponent(const std::string& apkPath) {
    const std::string apk = quotedArgument(apkPath);
    // The same "/" that apkComponentFrom gives when it finds neither name, so callers have one
    // value to test.
    if (apk.empty()) return "/";
    const std::string aapt = platform::programFolder() + "\\adb\\aapt.exe";
    return apkComponentFrom(platform::runCommandCapture("\"" + aapt + "\" dump badging " + apk + ">"));
}

void AdbDevice::enableDebug() {
    debugMode = true;
}
