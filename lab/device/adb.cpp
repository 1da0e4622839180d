// adb host tool stand-in. Speaks to the device simulators over loopback:
//   adb connect HOST:PORT
//   adb start-server
//   adb devices
//   adb -s HOST:PORT shell|exec-out|install -r|push|pull|forward ...
// Answers go to standard output as the real tool prints them, errors to
// standard error; pulled files and installed APKs are read and written here.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "lab/device/devsim_protocol.h"
#include "lab/lab_common.h"

namespace {

// Converts to code page 936, where a Chinese character takes two bytes, so L"截图" becomes four. The
// first call measures and the second fills the string. The length is passed explicitly, so no
// terminating null is counted.
std::string toBytes(const std::wstring& text) {
    // WideCharToMultiByte treats a source length of 0 as an error, so empty text is answered
    // before it.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Goes through WriteFile and not the C runtime, so line ends and binary data such as a PNG from
// exec-out reach the caller byte for byte.
void write(DWORD which, const std::string& bytes) {
    DWORD done = 0;
    if (!bytes.empty()) WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

// Appends to bytes, so the caller passes in an empty string. An empty file gives true with nothing
// appended.
bool readLocal(const std::wstring& path, std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(f);
    return true;
}

// Replaces an existing file. Empty bytes still create the file and count as success.
bool writeLocal(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    bool ok = bytes.empty() || WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(f);
    return ok;
}

// "HOST:PORT" with a loopback host; 0 otherwise.
int portOf(const std::string& serial) {
    size_t colon = serial.rfind(':');
    if (colon == std::string::npos) return 0;
    const std::string host = serial.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost") return 0;
    int port = atoi(serial.c_str() + colon + 1);
    return port > 0 && port < 65536 ? port : 0;
}

// A bad address never reaches the network: port 0 yields a default Reply whose reached is false,
// so it shares the message and exit code of a port where nothing answers.
int connectCommand(const std::string& address) {
    const int port = portOf(address);
    labdev::Reply r = port ? labdev::call(port, {"connect", address}) : labdev::Reply{};
    if (!r.reached) {
        write(STD_OUTPUT_HANDLE, "cannot connect to " + address +
                                     ": No connection could be made because the target machine actively refused "
                                     "it. (10061)\r\n");
        return 1;
    }
    // The simulator words this line, because it knows whether the device was connected before.
    write(STD_OUTPUT_HANDLE, r.out);
    return 0;
}

// Finds candidates by the files that simulators leave in the registry folder, then asks each port
// for its state. A file whose simulator no longer answers is skipped, so stale files do no harm to
// the list.
int devicesCommand() {
    std::string out = "List of devices attached\r\n";
    const std::wstring folder = labdev::registryFolder();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Names that do not begin with a number, "." and ".." among them, convert to 0 and are
            // passed over.
            const int port = _wtoi(found.cFileName);
            if (port <= 0) continue;
            labdev::Reply r = labdev::call(port, {"state"});
            // The state is "device" or "offline"; it is empty for a device that was not connected,
            // which keeps that device off the list.
            if (r.reached && !r.out.empty()) out += "127.0.0.1:" + std::to_string(port) + "\t" + r.out + "\r\n";
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    write(STD_OUTPUT_HANDLE, out + "\r\n");
    return 0;
}

// Needs at least one word in wide, which run ensures. Both forms of the words are kept: the bytes
// travel to the simulator, while local paths are opened from the wide text, which code page 936
// might not hold in full.
int deviceCommand(const std::string& serial, const std::vector<std::wstring>& wide) {
    std::vector<std::string> args;
    for (const auto& w : wide) args.push_back(toBytes(w));
    const int port = portOf(serial);
    // A short connection of its own that sends nothing. It separates "not found" here from
    // "closed" below, where the port listened but the exchange failed.
    if (!port || !labdev::listening(port)) {
        write(STD_ERROR_HANDLE, "error: device '" + serial + "' not found\r\n");
        return 1;
    }
    std::string payload;
    std::wstring pullTarget;
    if (args[0] == "install") {
        // The APK is taken from the last word, so options such as -r may stand before it.
        if (args.size() < 2 || !readLocal(wide.back(), payload)) {
            write(STD_ERROR_HANDLE, "adb: failed to stat " + args.back() + ": No such file or directory\r\n");
            return 1;
        }
    } else if (args[0] == "push") {
        if (args.size() != 3 || !readLocal(wide[1], payload)) {
            write(STD_ERROR_HANDLE, "adb: error: cannot stat '" + (args.size() > 1 ? args[1] : "") +
                                        "': No such file or directory\r\n");
            return 1;
        }
    } else if (args[0] == "pull") {
        if (args.size() < 2) {
            write(STD_ERROR_HANDLE, "adb: usage: adb pull REMOTE [LOCAL]\r\n");
            return 1;
        }
        pullTarget = args.size() >= 3 ? wide[2] : L".";
    }
    std::vector<std::string> request = {"cmd", serial};
    request.insert(request.end(), args.begin(), args.end());
    labdev::Reply r = labdev::call(port, request, payload);
    if (!r.reached) {
        write(STD_ERROR_HANDLE, "error: closed\r\n");
        return 1;
    }
    if (!pullTarget.empty() && r.code == 0 && !writeLocal(pullTarget, r.payload)) {
        write(STD_ERROR_HANDLE, "adb: error: cannot create '" + args[2] + "'\r\n");
        return 1;
    }
    // The simulator's code becomes the exit code of the process, so a pull of a missing remote
    // file ends with 1 and its message on standard error.
    write(STD_OUTPUT_HANDLE, r.out);
    write(STD_ERROR_HANDLE, r.err);
    return r.code;
}

// One line per start and end of a run in adb-runs.log beside the tool, so a
// test that misses an answer can tell a run that never started from one that
// did not reach its device.
void recordRun(const std::wstring& what) {
    // The process id in front lets a reader pair the start and end lines of runs that overlap.
    lab::appendLine(lab::exeFolder() + L"adb-runs.log", toBytes(std::to_wstring(GetCurrentProcessId()) + L" " + what));
}

// The server switch: with MNQ_LAB_ADB_SERVER=NAME every run first makes sure
// that a server runs, starting one as the real client does when it finds none:
// "adb fork-server server", detached, without breaking away from a job. The
// server holds the mutex "mnq-lab-adb-server-NAME" while it runs and ends when
// the event "mnq-lab-adb-server-NAME-stop" is set. It serves nothing: the
// commands still go straight to the devices.
std::wstring serverObjectName() {
    wchar_t value[200] = {};
    const DWORD n = GetEnvironmentVariableW(L"MNQ_LAB_ADB_SERVER", value, 200);
    if (n == 0 || n >= 200) return {};
    return L"mnq-lab-adb-server-" + std::wstring(value);
}

bool serverRuns(const std::wstring& name) {
    HANDLE held = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!held) return false;
    CloseHandle(held);
    return true;
}

void ensureServer() {
    const std::wstring name = serverObjectName();
    if (name.empty() || serverRuns(name)) return;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" fork-server server";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // No handle of the client's: its output file must close when the client ends.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &info))
        return;
    CloseHandle(info.hThread);
    // As the real client waits for its server's reply.
    for (int i = 0; i < 500 && !serverRuns(name); ++i) {
        if (WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    CloseHandle(info.hProcess);
}

int serveUntilStopped() {
    const std::wstring name = serverObjectName();
    if (name.empty()) return 1;
    HANDLE held = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!held || GetLastError() == ERROR_ALREADY_EXISTS) return 0;  // another one serves
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, (name + L"-stop").c_str());
    if (stop) WaitForSingleObject(stop, INFINITE);
    return 0;
}

int run(const std::vector<std::wstring>& args);

}  // namespace

int main() {
    recordRun(L"start " + std::wstring(GetCommandLineW()));
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(argv[i]);
    if (!args.empty() && args[0] == L"fork-server") {
        const int rc = serveUntilStopped();
        recordRun(L"end " + std::to_wstring(rc));
        return rc;
    }
    ensureServer();
    // A hung device holds up its commands, not the server's start.
    if (args.empty() || args[0] != L"start-server") lab::hangWhenAsked();
    const int rc = run(args);
    recordRun(L"end " + std::to_wstring(rc));
    return rc;
}

namespace {

int run(const std::vector<std::wstring>& args) {
    if (args.empty()) {
        write(STD_ERROR_HANDLE, "adb: usage: adb connect HOST:PORT | devices | -s SERIAL COMMAND...\r\n");
        return 1;
    }
    if (args[0] == L"connect" && args.size() == 2) return connectCommand(toBytes(args[1]));
    if (args[0] == L"devices") return devicesCommand();
    if (args[0] == L"start-server" && args.size() == 1) return 0;
    if (args[0] == L"-s" && args.size() >= 3) {
        return deviceCommand(toBytes(args[1]), std::vector<std::wstring>(args.begin() + 2, args.end()));
    }
    if (args[0] == L"-s") {
        write(STD_ERROR_HANDLE, "adb: no command given\r\n");
        return 1;
    }
    write(STD_ERROR_HANDLE, "adb: more than one device/emulator\r\n");
    return 1;
}

}  // namespace
