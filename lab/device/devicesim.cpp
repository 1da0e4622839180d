// Device simulator: one Android device per loopback TCP port, in one process.
//   devicesim.exe [--boot-delay MS | --unbooted] PORT|FIRST-LAST ...
// A device is booted at once unless told otherwise. The adb stand-in sends
// it "connect", "state" and "cmd SERIAL ARGS..." requests; tests send "lab"
// requests to set the device up and to read back what it received:
//   lab boot | unboot | boot-after MS | screen (payload: PNG) | ui (payload)
//   lab focused COMPONENT | focused-line TEXT (the whole dumpsys line; "-" none)
//   lab put PATH (payload) | file PATH (reply payload) | log (reply payload)
//   lab disconnect | reset
// The log holds one line per device request (connect included), its fields
// joined by TAB.
#define FD_SETSIZE 512
#include <winsock2.h>
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lab/device/devsim_protocol.h"

namespace {

constexpr unsigned long long kNever = ~0ull;
// Where the Nth package installed since the last reset is kept, for "lab file".
std::string installedPackagePath(int n) {
    return "/data/app/installed-" + std::to_string(n) + ".apk";
}

struct Device {
    bool connected = false;
    unsigned long long bootAt = 0;  // tick count; kNever: does not boot
    std::string focused = "com.android.launcher3/.Launcher";
    std::optional<std::string> focusedLine;
    std::string screen;
    std::string ui = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><hierarchy rotation=\"0\">"
                     "<node index=\"0\" text=\"\" class=\"android.widget.FrameLayout\" /></hierarchy>";
    std::map<std::string, std::string> files;
    int installs = 0;  // packages installed since the last reset
    std::string log;
};

// One lock for all devices: requests are carried out one at a time, whichever port they came in
// on.
std::mutex stateLock;
// Keyed by port. main adds an entry for each port before it accepts connections.
std::map<int, Device> devices;
unsigned long long initialBootDelay = 0;

// No timer runs: the boot is a comparison made at each request. With "boot-after 3000" at tick
// 10000, the device is offline until tick 13000. A bootAt of 0 has always passed.
bool booted(const Device& d) {
    return d.bootAt != kNever && GetTickCount64() >= d.bootAt;
}

// Joins the fields from index from onward; {"shell", "input", "tap"} from 1 with a blank gives
// "input tap".
std::string joined(const std::vector<std::string>& fields, size_t from, const char* separator) {
    std::string out;
    for (size_t i = from; i < fields.size(); ++i) {
        if (i > from) out += separator;
        out += fields[i];
    }
    return out;
}

// Words of a device shell line: blanks separate, quotes group and go.
std::vector<std::string> shellWords(const std::string& line) {
    // "--es msg 'a b'" gives --es, msg and a b. Quotes inside a word join it to its neighbours, so
    // x'y z' is the single word xy z. The other kind of quote is plain text within a quoted part,
    // and backslash has no special meaning.
    std::vector<std::string> words;
    std::string word;
    // Remembers that a quote was opened, so '' counts as an empty word where plain blanks give
    // none.
    bool any = false;
    char quote = 0;
    for (char c : line) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            any = true;
        } else if (c == ' ' || c == '\t') {
            if (any || !word.empty()) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.empty()) words.push_back(word);
    return words;
}

// Result of one request; serve sends it as the four reply fields that labdev::call expects.
struct Answer {
    std::string out, err, payload;
    int code = 0;
};

// "com.android.settings/.Settings" gives "com.android.settings"; a name without a slash comes back
// whole, since substr then runs to the end.
std::string packageOf(const std::string& component) {
    return component.substr(0, component.find('/'));
}

// Runs one shell line against the simulated state. The code stays 0 in each branch, even for an
// unknown program or a missing file, so a caller has to read the text to notice a failure.
Answer runShell(Device& d, const std::string& line, bool binary) {
    Answer a;
    const std::vector<std::string> w = shellWords(line);
    // Text lines end in CR LF for "shell" and in LF for "exec-out". Stored content, such as the
    // screen or a file shown by cat, goes out unchanged in both.
    const std::string eol = binary ? "\n" : "\r\n";
    // True when the line begins with these words, further words being allowed. Longer prefixes
    // must therefore be tested first: "dumpsys activity" would also catch "dumpsys activity
    // activities".
    auto is = [&](std::initializer_list<const char*> prefix) {
        if (w.size() < prefix.size()) return false;
        size_t i = 0;
        for (const char* p : prefix) {
            if (w[i++] != p) return false;
        }
        return true;
    };
    if (w.empty()) return a;
    const std::string program = w[0] == "/system/bin/screencap" ? "screencap" : w[0];
    if (is({"dumpsys", "activity", "activities"})) {
        a.out = "ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)" + eol + "  Stack #0:" + eol +
                "    Task id #7" + eol +
                "      Intent { act=android.intent.action.MAIN cat=[android.intent.category.LAUNCHER] "
                "flg=0x10200000 cmp=" + d.focused + " }" + eol;
    } else if (is({"dumpsys", "activity"})) {
        // With focused set to "com.a/.Main" the line reads "mFocusedActivity: ActivityRecord{41e2
        // u0 com.a/.Main t7}".
        std::string focusedLine = d.focusedLine ? *d.focusedLine
                                                : "mFocusedActivity: ActivityRecord{41e2 u0 " + d.focused + " t7}";
        // The paused activity puts another ActivityRecord ahead of the focused one, so code that
        // takes the first record in the dump gets the settings app and not the focused one.
        a.out = "ACTIVITY MANAGER PENDING INTENTS (dumpsys activity intents)" + eol + "  (nothing)" + eol +
                "ACTIVITY MANAGER ACTIVITIES (dumpsys activity activities)" + eol + "  mLastPausedActivity: " +
                "ActivityRecord{3c1 u0 com.android.settings/.Settings t5}" + eol;
        if (focusedLine != "-") a.out += "  " + focusedLine + eol;
        a.out += "  mSleeping=false" + eol;
    } else if (is({"am", "start", "-n"}) && w.size() >= 4) {
        // Takes the component as given; whether it was ever installed is not checked, and later
        // dumps show it as focused.
        d.focused = w[3];
        a.out = "Starting: Intent { cmp=" + w[3] + " }" + eol;
    } else if (is({"am", "force-stop"}) && w.size() >= 3) {
        // Stopping the focused package brings the launcher back; stopping another one changes
        // nothing.
        if (packageOf(d.focused) == w[2]) d.focused = "com.android.launcher3/.Launcher";
    } else if (is({"am", "broadcast", "-a"}) && w.size() >= 4) {
        a.out = "Broadcasting: Intent { act=" + w[3] + " flg=0x400000 }" + eol + "Broadcast completed: result=0" + eol;
    } else if (is({"pm", "clear"})) {
        a.out = "Success" + eol;
    } else if (program == "input") {
        // Recorded in the log only.
    } else if (program == "screencap") {
        // With a path the picture goes into files, to be fetched by pull or cat; without one it is
        // the output itself. It is empty until a test has sent "lab screen".
        if (w.size() >= 3 && w[1] == "-p") d.files[w[2]] = d.screen;
        else if (w.size() == 2 && w[1] == "-p") a.out = d.screen;
    } else if (is({"uiautomator", "dump"})) {
        // Without a path the dump goes to the default file, where a following cat or pull finds
        // it.
        const std::string target = w.size() >= 3 ? w[2] : "/sdcard/window_dump.xml";
        d.files[target] = d.ui;
        a.out = "UI hierchary dumped to: " + target + eol;
    } else if (program == "cat" && w.size() >= 2) {
        auto f = d.files.find(w[1]);
        if (f != d.files.end()) a.out = f->second;
        else a.out = "cat: " + w[1] + ": No such file or directory" + eol;
    } else {
        a.out = "/system/bin/sh: " + program + ": not found" + eol;
    }
    return a;
}

Answer deviceCommand(Device& d, const std::vector<std::string>& args, const std::string& payload) {
    Answer a;
    const std::string& verb = args[0];
    if (verb == "shell" || verb == "exec-out") {
        a = runShell(d, joined(args, 1, " "), verb == "exec-out");
    } else if (verb == "install") {
        // A package is a zip file; anything else is refused as Android does.
        a.out = "Performing Streamed Install\r\n";
        if (payload.rfind("PK", 0) == 0) {
            d.files[installedPackagePath(d.installs++)] = payload;
            a.out += "Success\r\n";
        } else {
            a.err = "adb: failed to install " + args.back() +
                    ": Failure [INSTALL_PARSE_FAILED_NOT_APK: Failed to parse /data/app/vmdl1.tmp/base.apk]\r\n";
            a.code = 1;
        }
    } else if (verb == "push" && args.size() == 3) {
        d.files[args[2]] = payload;
        a.out = args[1] + ": 1 file pushed, 0 skipped. 0.1 MB/s (" + std::to_string(payload.size()) +
                " bytes in 0.001s)\r\n";
    } else if (verb == "pull" && args.size() >= 2) {
        auto f = d.files.find(args[1]);
        if (f == d.files.end()) {
            a.err = "adb: error: failed to stat remote object '" + args[1] + "': No such file or directory\r\n";
            a.code = 1;
        } else {
            a.payload = f->second;
            a.out = args[1] + ": 1 file pulled, 0 skipped. 0.1 MB/s (" + std::to_string(f->second.size()) +
                    " bytes in 0.001s)\r\n";
        }
    } else if (verb == "forward") {
        // Recorded in the log only.
    } else {
        a.err = "adb: unknown command " + verb + "\r\n";
        a.code = 1;
    }
    return a;
}

// Works on a device that is neither connected nor booted, so a test can prepare it beforehand.
// args[0] is "lab" itself. Code 1 means that the file does not exist, and 2 that the command is
// unknown.
Answer labCommand(Device& d, const std::vector<std::string>& args, const std::string& payload) {
    Answer a;
    const std::string what = args.size() > 1 ? args[1] : "";
    const std::string value = args.size() > 2 ? args[2] : "";
    // Tick 0 has long passed, so the device counts as booted from the next check on.
    if (what == "boot") d.bootAt = 0;
    else if (what == "unboot") d.bootAt = kNever;
    else if (what == "boot-after") d.bootAt = GetTickCount64() + strtoull(value.c_str(), nullptr, 10);
    else if (what == "screen") d.screen = payload;
    else if (what == "ui") d.ui = payload;
    else if (what == "focused") d.focused = value;
    else if (what == "focused-line") d.focusedLine = value;
    else if (what == "put") d.files[value] = payload;
    else if (what == "file") {
        auto f = d.files.find(value);
        if (f != d.files.end()) a.payload = f->second;
        else a.code = 1;
    } else if (what == "log") a.payload = d.log;
    else if (what == "disconnect") d.connected = false;
    else if (what == "reset") {
        // A reset clears the connection, files, log, screen and focus, but keeps the boot time, so
        // a device that was not booted stays that way.
        const unsigned long long bootAt = d.bootAt;
        d = Device();
        d.bootAt = bootAt;
    } else {
        a.code = 2;
    }
    return a;
}

// Handles the single request of a connection and closes it. A connection that ends before a full
// field list has come, such as the probe made by labdev::listening, gets neither answer nor log
// line.
void serve(SOCKET client, int port) {
    std::vector<std::string> fields;
    if (labdev::recvFields(client, fields) && fields.size() >= 2) {
        // The payload is the last field, even when empty, and comes off first so that it does not
        // count as an argument.
        const std::string payload = fields.back();
        fields.pop_back();
        Answer a;
        {
            // Held for the work on the state alone. The request was read before and the reply is
            // sent after this block, so a slow client does not hold up other devices.
            std::lock_guard<std::mutex> lock(stateLock);
            Device& d = devices[port];
            const std::string& verb = fields[0];
            if (verb == "connect") {
                // Connecting works on a device that has not booted, too; its state is then
                // "offline".
                d.log += "connect\r\n";
                a.out = (d.connected ? "already connected to " : "connected to ") + fields[1] + "\r\n";
                d.connected = true;
            } else if (verb == "state") {
                a.out = !d.connected ? "" : booted(d) ? "device" : "offline";
            } else if (verb == "cmd" && fields.size() >= 3) {
                std::vector<std::string> args(fields.begin() + 2, fields.end());
                // Logged before the checks below, so refused requests show up as well. The serial
                // is left out: "shell input tap" is logged as those three words with TAB between
                // them.
                d.log += joined(args, 0, "\t") + "\r\n";
                if (!d.connected) {
                    a.err = "error: device '" + fields[1] + "' not found\r\n";
                    a.code = 1;
                } else if (!booted(d)) {
                    a.err = "error: device offline\r\n";
                    a.code = 1;
                } else {
                    a = deviceCommand(d, args, payload);
                }
            } else if (verb == "lab") {
                a = labCommand(d, fields, payload);
            } else {
                a.code = 2;
            }
        }
        labdev::sendFields(client, {a.out, a.err, std::to_string(a.code), a.payload});
    }
    // Ends the sending side first, so the client sees an orderly end of data after the reply.
    shutdown(client, SD_SEND);
    closesocket(client);
}

// Carries the two values through the single pointer that a thread function receives.
struct Connection {
    SOCKET client;
    int port;
};

DWORD WINAPI serveConnection(void* parameter) {
    // Takes ownership of the object allocated by serveOnNewThread, so it is freed when the thread
    // ends.
    std::unique_ptr<Connection> connection(static_cast<Connection*>(parameter));
    serve(connection->client, connection->port);
    return 0;
}

// CreateThread, not std::thread: under Wine a std::thread started just after
// another one ended sometimes never runs, and its request would be lost.
void serveOnNewThread(SOCKET client, int port) {
    auto* connection = new Connection{client, port};
    HANDLE thread = CreateThread(nullptr, 0, serveConnection, connection, 0, nullptr);
    if (thread) {
        // Closing the handle does not stop the thread, which from here on owns both the connection
        // object and the socket.
        CloseHandle(thread);
    } else {
        // No thread took over, so both are released here and the client finds its connection
        // closed without a reply.
        delete connection;
        closesocket(client);
    }
}

}  // namespace

int main(int argc, char** argv) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    std::vector<int> ports;
    bool unbooted = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The delay is applied after all arguments are read, so its place among the ports does not
        // matter. If --unbooted is given too, that one wins.
        if (a == "--boot-delay" && i + 1 < argc) initialBootDelay = strtoull(argv[++i], nullptr, 10);
        else if (a == "--unbooted") unbooted = true;
        else {
            // "5555-5558" adds four ports: atoi stops at the dash for the first number, and the
            // text after the dash gives the last. A single port is a range of one. Text that is no
            // number gives 0 and adds nothing.
            int first = atoi(a.c_str());
            size_t dash = a.find('-');
            int last = dash == std::string::npos ? first : atoi(a.c_str() + dash + 1);
            for (int p = first; p > 0 && p <= last; ++p) ports.push_back(p);
        }
    }
    // All listeners share one fd_set, which holds FD_SETSIZE sockets; the define ahead of
    // winsock2.h sets that to 512.
    if (ports.empty() || ports.size() > FD_SETSIZE) {
        fprintf(stderr, "usage: devicesim [--boot-delay MS | --unbooted] PORT|FIRST-LAST ...\n");
        return 2;
    }
    const std::wstring registry = labdev::registryFolder();
    // Fails without consequence when the folder is already there.
    CreateDirectoryW(registry.c_str(), nullptr);
    std::map<SOCKET, int> listeners;
    for (int port : ports) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Wine maps this to the POSIX option: a port whose last connections
        // still linger in TIME-WAIT can be listened on again at once.
        BOOL reuse = TRUE;
        if (s != INVALID_SOCKET)
            setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(s, SOMAXCONN) != 0) {
            fprintf(stderr, "devicesim: cannot listen on port %d\n", port);
            return 1;
        }
        listeners[s] = port;
        Device& d = devices[port];
        // Each delay counts from the moment its own port began to listen.
        d.bootAt = unbooted ? kNever : GetTickCount64() + initialBootDelay;
        // An empty file whose name is the port; "adb devices" reads the name alone. It is made
        // after listen succeeded, so a port that could not be opened leaves no new mark.
        HANDLE mark = CreateFileW((registry + std::to_wstring(port)).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    }
    // Printed once all ports listen, and flushed because redirected output is buffered; a program
    // that starts the simulator can wait for this line.
    printf("devicesim: %zu ports\n", ports.size());
    fflush(stdout);
    for (;;) {
        // select overwrites the set with the sockets that are ready, so it is built anew on each
        // round.
        fd_set ready;
        FD_ZERO(&ready);
        for (const auto& [s, port] : listeners) FD_SET(s, &ready);
        // Waits without a time limit. Windows ignores the first argument, which is why 0 will do.
        if (select(0, &ready, nullptr, nullptr, nullptr) <= 0) continue;
        for (const auto& [s, port] : listeners) {
            if (!FD_ISSET(s, &ready)) continue;
            SOCKET client = accept(s, nullptr, nullptr);
            // A thread per connection keeps a client that is slow to send from blocking accepts on
            // the other ports.
            if (client != INVALID_SOCKET) serveOnNewThread(client, port);
        }
    }
}
