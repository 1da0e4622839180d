#include "api/http_server.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "api/http_connection.h"
#include "api/socket_object.h"

std::string httpWebRoot;

struct HttpServer::State {
    State(SocketObject& sockets, HttpServerLimits limits) : sockets(sockets), limits(limits) {}

    SocketObject& sockets;
    const HttpServerLimits limits;
    // Set before the accept thread starts, read-only afterwards.
    HttpRequestCallback callback;
    int listenSocket = 0;
    int port = 0;
    std::string address;
    std::thread acceptThread;

    std::atomic<bool> stopping{false};
    // Guards connections; idle is signalled when it drops.
    std::mutex mutex;
    std::condition_variable idle;
    int connections = 0;
};

namespace {

// The socket this connection thread serves, and whether its reply has closed it.
thread_local int servedSocket = 0;
thread_local bool servedSocketClosed = false;

void serveConnection(std::shared_ptr<HttpServer::State> state, int socket) {
    servedSocket = socket;
    servedSocketClosed = false;
    std::string data;
    while (state->sockets.receiveBytes(socket, data)) {
        ArgBlock block = packArgBlock(
            {packInt(socket), packBytes(data), packInt(static_cast<std::int32_t>(data.size()))});
        try {
            state->callback(block);
        } catch (...) {
            // Nothing may escape a thread entry; the socket is handled below.
        }
        if (servedSocketClosed) break;
    }
    // Peer gone, receive failed or idle too long without a reply: the socket is still ours.
    if (!servedSocketClosed) state->sockets.closeSocket(socket);
    servedSocket = 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->connections;
    }
    state->idle.notify_all();
}

void acceptConnections(std::shared_ptr<HttpServer::State> state) {
    SocketObject& sockets = state->sockets;
    for (;;) {
        int client = sockets.acceptClient(state->listenSocket);
        if (state->stopping) {
            if (client > 0) sockets.closeSocket(client);
            return;
        }
        if (client <= 0) {
            // Out of handles, say: do not spin on an accept that fails at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->connections >= state->limits.maxConnectionThreads) {
                sockets.closeSocket(client);
                continue;
            }
            ++state->connections;
        }
        sockets.setTimeouts(client, state->limits.idleTimeoutMs);
        try {
            std::thread(serveConnection, state, client).detach();
        } catch (...) {
            sockets.closeSocket(client);
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->connections;
        }
    }
}

}  // namespace

void connectionClosed(int socket) {
    if (socket == servedSocket) servedSocketClosed = true;
}

HttpServer::HttpServer(SocketObject& sockets, HttpServerLimits limits)
    : state(std::make_shared<State>(sockets, limits)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(int port, const std::string& address, HttpRequestCallback callback) {
    if (state->listenSocket > 0) return false;
    SocketObject& sockets = state->sockets;
    int listener = sockets.createSocket();
    if (listener <= 0) return false;
    if (!sockets.bindSocket(listener, port, address) || !sockets.listenSocket(listener) ||
        !sockets.getLocalAddress(listener, nullptr, &state->port)) {
        sockets.closeSocket(listener);
        return false;
    }
    state->listenSocket = listener;
    state->stopping = false;
    state->address = address;
    state->callback = std::move(callback);
    try {
        state->acceptThread = std::thread(acceptConnections, state);
    } catch (...) {
        sockets.closeSocket(listener);
        state->listenSocket = 0;
        return false;
    }
    return true;
}

void HttpServer::stop() {
    if (!state->acceptThread.joinable()) return;
    SocketObject& sockets = state->sockets;
    state->stopping = true;
    // A blocked accept wakes for a connection on every platform; closing the
    // listening socket does not wake it on Linux.
    const std::string wakeAddress = state->address == "0.0.0.0" ? "127.0.0.1" : state->address;
    int wake = sockets.createSocket();
    if (wake > 0) {
        sockets.connectSocket(wake, wakeAddress, state->port);
        sockets.closeSocket(wake);
    }
    state->acceptThread.join();
    sockets.closeSocket(state->listenSocket);
    state->listenSocket = 0;
    std::unique_lock<std::mutex> lock(state->mutex);
    state->idle.wait(lock, [this] { return state->connections == 0; });
}

int HttpServer::port() const {
    return state->port;
}

int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot) {
    httpWebRoot = webRoot;
    if (!sharedSocketObject) return 0;
    auto server = std::make_unique<HttpServer>(*sharedSocketObject);
    if (!server->start(port, "0.0.0.0", std::move(callback))) return 0;
    // Never stopped: the server runs until the process ends, and its connection
    // threads may still be at work then.
    static std::vector<HttpServer*>& running = *new std::vector<HttpServer*>;
    running.push_back(server.release());
    return 1;
}

void parseRequestBlock(ArgBlock& block, HttpConnection& connection) {
    const int socket = unpackInt(block, kConnSocket);
    const std::int32_t length = unpackInt(block, kRequestLength);
    const std::string data = unpackBytes(block, kRequestData, length);
    std::string header = data;
    std::string body;
    // A chunk without the blank line is all header: a request cut short still has its request line.
    std::size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
        header = data.substr(0, end);
        body = data.substr(end + 4);
    }
    connection.parseRequest(header, body, httpWebRoot);
    connection.setSocket(socket);
}
