// Stand-in of the device-side Lua script engine's HTTP interface.
//   scriptengine.exe PORT LOGFILE
// Answers "POST /setLuaPath" and "GET /runLua" with "ok", anything else with
// 404, and appends every request as it arrived (head and body) to LOGFILE:
// a line with the request's byte count, then its bytes.
#include <winsock2.h>
#include <windows.h>

#include <mutex>
#include <string>

namespace {

std::mutex logLock;
std::wstring logPath;

void record(const std::string& request) {
    std::lock_guard<std::mutex> lock(logLock);
    HANDLE f = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    const std::string entry = std::to_string(request.size()) + "\n" + request;
    DWORD done = 0;
    WriteFile(f, entry.data(), static_cast<DWORD>(entry.size()), &done, nullptr);
    CloseHandle(f);
}

size_t contentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : strtoul(head.c_str() + at + 17, nullptr, 10);
}

void serve(SOCKET client) {
    std::string request;
    char chunk[8192];
    size_t headEnd = std::string::npos;
    for (;;) {
        if (headEnd == std::string::npos) headEnd = request.find("\r\n\r\n");
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + contentLength(request.substr(0, headEnd)))
            break;
        int n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        request.append(chunk, n);
    }
    record(request);
    const std::string line = request.substr(0, request.find("\r\n"));
    const bool known = line.rfind("POST /setLuaPath ", 0) == 0 || line.rfind("GET /runLua ", 0) == 0;
    const std::string body = known ? "ok" : "not found";
    const std::string reply = std::string(known ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                              "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    send(client, reply.data(), static_cast<int>(reply.size()), 0);
    shutdown(client, SD_SEND);
    closesocket(client);
}

DWORD WINAPI serveConnection(void* parameter) {
    serve(reinterpret_cast<SOCKET>(parameter));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: scriptengine PORT LOGFILE\n");
        return 2;
    }
    logPath = argv[2];
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Wine maps this to the POSIX option: a port whose last connections still
    // linger in TIME-WAIT can be listened on again at once.
    BOOL reuse = TRUE;
    if (s != INVALID_SOCKET) setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(_wtoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s, SOMAXCONN) != 0) {
        fprintf(stderr, "scriptengine: cannot listen\n");
        return 1;
    }
    for (;;) {
        SOCKET client = accept(s, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        // CreateThread, not std::thread: see devicesim.cpp.
        HANDLE thread = CreateThread(nullptr, 0, serveConnection, reinterpret_cast<void*>(client), 0, nullptr);
        if (thread) CloseHandle(thread);
        else closesocket(client);
    }
}
