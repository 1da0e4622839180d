// devsimctl.exe: the device simulator's lab requests from a shell script.
//   devsimctl PORTS VERB [ARGS...] [PAYLOAD-FILE]
// PORTS: PORT, FIRST-LAST or a comma-separated list of both.
//   boot | unboot | boot-after MS | reset | disconnect | focused COMPONENT
//   focused-line TEXT | screen FILE | ui FILE | listening       (any PORTS)
//   put PATH FILE | file PATH (bytes to stdout) | log (to stdout)  (one port)
// Several ports get the request in turn. Text arguments go to the
// device as code page 936 bytes. The log prints one request per line, its
// fields TAB-separated, each line ended by LF; other bytes pass untouched.
// Exit codes: 0 every port took the request, 1 a port was not reached,
// 2 usage (or the payload file cannot be read), 3 a device refused it.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "lab/device/devsim_protocol.h"
#include "lab/lab_common.h"

namespace {

enum ExitCode { kTaken = 0, kNotReached = 1, kUsage = 2, kRefused = 3 };

enum class Output { kNone, kPayload, kLog };

struct Verb {
    const wchar_t* name;
    int texts;        // text arguments sent with the verb
    bool payload;     // one more argument: the file whose bytes are the payload
    bool many;        // more than one port is allowed
    Output output;
};

const Verb kVerbs[] = {
    {L"boot", 0, false, true, Output::kNone},
    {L"unboot", 0, false, true, Output::kNone},
    {L"boot-after", 1, false, true, Output::kNone},
    {L"reset", 0, false, true, Output::kNone},
    {L"disconnect", 0, false, true, Output::kNone},
    {L"focused", 1, false, true, Output::kNone},
    {L"focused-line", 1, false, true, Output::kNone},
    {L"screen", 0, true, true, Output::kNone},
    {L"ui", 0, true, true, Output::kNone},
    {L"put", 1, true, false, Output::kNone},
    {L"file", 1, false, false, Output::kPayload},
    {L"log", 0, false, false, Output::kLog},
    {L"listening", 0, false, true, Output::kNone},
};

constexpr int kMaxPorts = 1000;

void writeTo(DWORD which, const std::string& bytes) {
    DWORD done = 0;
    if (!bytes.empty()) WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

int usage(const std::string& why) {
    writeTo(STD_ERROR_HANDLE, "devsimctl: " + why +
                                  "\nusage: devsimctl PORTS boot|unboot|reset|disconnect|listening | "
                                  "boot-after MS | focused COMPONENT | focused-line TEXT | screen FILE | ui FILE\n"
                                  "       devsimctl PORT put PATH FILE | file PATH | log\n"
                                  "PORTS: PORT, FIRST-LAST or a comma-separated list of both\n");
    return kUsage;
}

bool parsePort(const std::wstring& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    port = _wtoi(text.c_str());
    return port > 0 && port < 65536;
}

// PORT, FIRST-LAST, or a comma-separated list of them (a product's ports
// need not be consecutive); empty when malformed or too many.
std::vector<int> parsePorts(const std::wstring& text) {
    std::vector<int> ports;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(L',', from);
        const std::wstring item = text.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from);
        const size_t dash = item.find(L'-');
        int first = 0, last = 0;
        if (!parsePort(item.substr(0, dash), first)) return {};
        if (dash == std::wstring::npos) last = first;
        else if (!parsePort(item.substr(dash + 1), last)) return {};
        if (last < first || last - first >= kMaxPorts) return {};
        for (int p = first; p <= last; ++p) ports.push_back(p);
        if (ports.size() > static_cast<size_t>(kMaxPorts)) return {};
        if (comma == std::wstring::npos) return ports;
        from = comma + 1;
    }
}

// The device keeps CR LF line ends; scripts read LF ones.
std::string logLines(const std::string& log) {
    std::string out;
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find("\r\n", from);
        if (end == std::string::npos) end = log.size();
        out.append(log, from, end - from);
        out += '\n';
        from = end + 2;
    }
    return out;
}

int run(const std::vector<std::wstring>& args) {
    if (args.size() < 3) return usage("too few arguments");
    const std::vector<int> ports = parsePorts(args[1]);
    if (ports.empty()) return usage("bad port list");
    const Verb* verb = nullptr;
    for (const Verb& v : kVerbs) {
        if (args[2] == v.name) verb = &v;
    }
    if (!verb) return usage("unknown verb");
    if (args.size() != 3 + static_cast<size_t>(verb->texts) + (verb->payload ? 1 : 0))
        return usage("wrong number of arguments");
    if (ports.size() > 1 && !verb->many) return usage("this verb takes one port");

    std::vector<std::string> fields = {lab::toCodePage(args[2], CP_UTF8)};
    for (int i = 0; i < verb->texts; ++i) fields.push_back(lab::toCodePage(args[3 + i], 936));
    std::string payload;
    if (verb->payload) {
        const std::wstring& file = args.back();
        if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
            writeTo(STD_ERROR_HANDLE, "devsimctl: cannot read " + lab::toCodePage(file, CP_UTF8) + "\n");
            return kUsage;
        }
        payload = lab::readFileBytes(file);
    }

    int result = kTaken;
    for (int port : ports) {
        if (args[2] == L"listening") {
            if (!labdev::listening(port)) result = kNotReached;
            continue;
        }
        std::vector<std::string> request = {"lab"};
        request.insert(request.end(), fields.begin(), fields.end());
        const labdev::Reply reply = labdev::call(port, request, payload);
        if (!reply.reached) {
            writeTo(STD_ERROR_HANDLE, "devsimctl: nothing answers on port " + std::to_string(port) + "\n");
            result = kNotReached;
        } else if (reply.code != 0) {
            writeTo(STD_ERROR_HANDLE, "devsimctl: port " + std::to_string(port) + " refused the request\n");
            if (result == kTaken) result = kRefused;
        } else if (verb->output == Output::kPayload) {
            writeTo(STD_OUTPUT_HANDLE, reply.payload);
        } else if (verb->output == Output::kLog) {
            writeTo(STD_OUTPUT_HANDLE, logLines(reply.payload));
        }
    }
    return result;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kUsage;
    const std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    return run(args);
}
