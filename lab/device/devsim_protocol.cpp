/*
 * Carries lists of byte strings over loopback TCP: a count, then each field as a length and its
 * bytes, with numbers in four bytes, low byte first. call is the client side: it opens a
 * connection, sends one request with the payload as its last field, reads a four-field answer and
 * closes. The simulator uses sendFields and recvFields on the sockets it accepts. labControl and
 * logEntries are built on call and speak the "lab" requests.
 */
#include "lab/device/devsim_protocol.h"

#include <winsock2.h>
#include <windows.h>

namespace labdev {
namespace {

// The static initialiser runs once per process, even with several threads calling, so each
// connection can ask for it without a count of its own.
void startWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

bool sendAll(SOCKET s, const char* data, size_t size) {
    while (size > 0) {
        // send may take fewer bytes than offered, hence the loop. Pieces of at most 1 MiB keep the
        // length within an int.
        int n = send(s, data, static_cast<int>(size > (1 << 20) ? (1 << 20) : size), 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool recvAll(SOCKET s, char* data, size_t size) {
    while (size > 0) {
        int n = recv(s, data, static_cast<int>(size > (1 << 20) ? (1 << 20) : size), 0);
        // 0 means that the peer closed the connection. With bytes still due, that is a failure, so
        // a cut-off field is never taken for a whole one.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendU32(SOCKET s, unsigned value) {
    // 300 is sent as the bytes 2C 01 00 00, whatever the byte order of the machine.
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return sendAll(s, reinterpret_cast<char*>(b), 4);
}

bool recvU32(SOCKET s, unsigned& value) {
    unsigned char b[4];
    if (!recvAll(s, reinterpret_cast<char*>(b), 4)) return false;
    // The top byte is made unsigned before the shift; as an int, a value of 128 or more would run
    // into the sign bit.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24);
    return true;
}

SOCKET connectTo(int port) {
    startWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

bool sendFields(unsigned long long socket, const std::vector<std::string>& fields) {
    SOCKET s = static_cast<SOCKET>(socket);
    if (!sendU32(s, static_cast<unsigned>(fields.size()))) return false;
    for (const auto& f : fields) {
        if (!sendU32(s, static_cast<unsigned>(f.size())) || !sendAll(s, f.data(), f.size())) return false;
    }
    return true;
}

bool recvFields(unsigned long long socket, std::vector<std::string>& fields) {
    SOCKET s = static_cast<SOCKET>(socket);
    fields.clear();
    unsigned count = 0;
    // The limits, 4096 fields here and 256 MiB per field below, are checked before memory is set
    // aside, so a stray number cannot cause a huge allocation. After a failure fields may hold
    // part of the list, so callers go by the result.
    if (!recvU32(s, count) || count > 4096) return false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned size = 0;
        if (!recvU32(s, size) || size > (256u << 20)) return false;
        std::string f(size, '\0');
        if (size > 0 && !recvAll(s, f.data(), size)) return false;
        fields.push_back(std::move(f));
    }
    return true;
}

Reply call(int port, const std::vector<std::string>& fields, const std::string& payload) {
    Reply reply;
    SOCKET s = connectTo(port);
    if (s == INVALID_SOCKET) return reply;
    std::vector<std::string> request = fields;
    request.push_back(payload);
    std::vector<std::string> answer;
    // reached needs a complete answer of four fields. A connection that opens but breaks off
    // midway leaves the default Reply, just like a port where nothing listens.
    if (sendFields(s, request) && recvFields(s, answer) && answer.size() == 4) {
        reply.reached = true;
        reply.out = answer[0];
        reply.err = answer[1];
        reply.code = atoi(answer[2].c_str());
        reply.payload = answer[3];
    }
    closesocket(s);
    return reply;
}

// Connects and closes without sending; the simulator drops such a connection without logging it.
bool listening(int port) {
    SOCKET s = connectTo(port);
    if (s == INVALID_SOCKET) return false;
    closesocket(s);
    return true;
}

std::wstring registryFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW returns a path that ends in a backslash, so the folder name can follow
    // directly.
    return std::wstring(temp) + L"mnq-lab-devices\\";
}

// "connect\r\nshell\tinput\r\n" gives {connect} and {shell, input}. An unreachable port has an
// empty payload and so gives an empty list, the same as an empty log.
std::vector<std::vector<std::string>> logEntries(int port) {
    std::vector<std::vector<std::string>> entries;
    const std::string log = call(port, {"lab", "log"}).payload;
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find("\r\n", from);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(from, end - from);
        std::vector<std::string> fields;
        size_t f = 0;
        for (;;) {
            size_t tab = line.find('\t', f);
            // Two TABs in a row yield an empty field, so the positions of later arguments hold.
            fields.push_back(line.substr(f, tab == std::string::npos ? std::string::npos : tab - f));
            if (tab == std::string::npos) break;
            f = tab + 1;
        }
        entries.push_back(fields);
        from = end + 2;
    }
    return entries;
}

// Puts "lab" in front, so callers pass {"focused", "com.a/.Main"}. An unknown command, or "file"
// with a path that does not exist, comes back as false through the nonzero code.
bool labControl(int port, const std::vector<std::string>& fields, const std::string& payload) {
    std::vector<std::string> request = {"lab"};
    request.insert(request.end(), fields.begin(), fields.end());
    const Reply reply = call(port, request, payload);
    return reply.reached && reply.code == 0;
}

}  // namespace labdev
