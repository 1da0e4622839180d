// How the adb stand-in and the tests talk to the device simulator: one
// request per loopback TCP connection, as a list of byte fields.
// Request: verb, arguments..., payload. Reply: stdout, stderr, exit code, payload.
#pragma once

#include <string>
#include <vector>

namespace labdev {

struct Reply {
    bool reached = false;  // false: nothing listens on that port
    std::string out;
    std::string err;
    int code = 0;
    std::string payload;
};

// fields: verb, arguments...; payload travels as the last field.
Reply call(int port, const std::vector<std::string>& fields, const std::string& payload = {});
bool listening(int port);

// Raw field lists over a connected socket (SOCKET passed as an integer).
bool sendFields(unsigned long long socket, const std::vector<std::string>& fields);
bool recvFields(unsigned long long socket, std::vector<std::string>& fields);

// Where each running simulator port leaves a file named by the port, so that
// "adb devices" can find them: %TEMP%\mnq-lab-devices\.
std::wstring registryFolder();

// Test helpers: each line of a device's log is one request, its fields
// separated by TAB.
std::vector<std::vector<std::string>> logEntries(int port);
// True when the simulator took the request.
bool labControl(int port, const std::vector<std::string>& fields, const std::string& payload = {});

}  // namespace labdev
