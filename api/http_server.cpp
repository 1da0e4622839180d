#include "api/http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "api/http_connection.h"
#include "api/socket_object.h"
#include "platform/processes.h"

std::string httpWebRoot;

namespace {

using Clock = std::chrono::steady_clock;

// Accepted connections that have sent nothing yet, oldest first. Owned by the
// accept thread alone.
class SilentConnections {
public:
    struct Entry {
        int socket;
        Clock::time_point since;
    };

    SilentConnections(SocketObject& sockets, const HttpServerLimits& limits) : sockets(sockets), limits(limits) {}
    ~SilentConnections() {
        for (const Entry& e : entries) sockets.closeSocket(e.socket);
    }
    SilentConnections(const SilentConnections&) = delete;
    SilentConnections& operator=(const SilentConnections&) = delete;

    void add(int socket) {
        if (static_cast<int>(entries.size()) >= limits.maxWaitingConnections) {
            sockets.closeSocket(entries.front().socket);
            entries.pop_front();
        }
        entries.push_back({socket, Clock::now()});
    }

    void appendSockets(std::vector<int>& list) const {
        for (const Entry& e : entries) list.push_back(e.socket);
    }

    // Takes the entries of the sorted ready sockets out of the set and returns them.
    std::vector<Entry> takeReady(const std::vector<int>& sortedReady) {
        std::vector<Entry> taken;
        auto isReady = [&](const Entry& e) {
            if (!std::binary_search(sortedReady.begin(), sortedReady.end(), e.socket)) return false;
            taken.push_back(e);
            return true;
        };
        entries.erase(std::remove_if(entries.begin(), entries.end(), isReady), entries.end());
        return taken;
    }

    // A taken entry that had nothing to read after all goes back in its place.
    void putBack(const Entry& entry) {
        auto notLater = [](const Entry& e, Clock::time_point since) { return e.since <= since; };
        entries.insert(std::lower_bound(entries.begin(), entries.end(), entry.since, notLater), entry);
    }

    void closeExpired() {
        const Clock::time_point now = Clock::now();
        while (!entries.empty() && now - entries.front().since >= idleTimeout()) {
            sockets.closeSocket(entries.front().socket);
            entries.pop_front();
        }
    }

    // Until the oldest expires; -1 (for ever) when there is none.
    int waitMs() const {
        if (entries.empty()) return -1;
        const auto left = entries.front().since + idleTimeout() - Clock::now();
        // Rounded up, so the wait does not end just before the deadline and spin.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
        return static_cast<int>(std::max<decltype(ms)>(ms, 0));
    }

private:
    std::chrono::milliseconds idleTimeout() const { return std::chrono::milliseconds(limits.idleTimeoutMs); }

    SocketObject& sockets;
    const HttpServerLimits& limits;
    std::deque<Entry> entries;
};

}  // namespace

struct HttpServer::State {
    State(SocketObject& sockets, HttpServerLimits limits) : sockets(sockets), limits(limits) {}

    SocketObject& sockets;
    const HttpServerLimits limits;
    // Set before the accept thread starts, read-only afterwards.
    HttpRequestCallback callback;
    int listenSocket = 0;
    int port = 0;
    std::string address;
    platform::JoinableThread acceptThread;

    std::atomic<bool> stopping{false};
    // Guards everything below; work is signalled when a socket is queued and
    // when the workers are to end.
    std::mutex mutex;
    std::condition_variable work;
    // Sockets with their first receive, waiting for a worker.
    std::deque<std::pair<int, std::string>> queued;
    // Started by the accept thread as needed, joined by stop(). A worker ends
    // only then, so that a flood of requests costs no thread starts.
    std::vector<platform::JoinableThread> workers;
    int busyWorkers = 0;
    bool endWorkers = false;
};

namespace {

// One request: the first receive goes to the callback, which answers and
// closes. The socket keeps the listener's non-blocking mode: its sends wait
// for room only up to the socket object's limit, so a peer that stops reading
// cannot hold the worker, and no per-connection option costs a call.
void serveRequest(HttpServer::State& state, int socket, const std::string& data) {
    ArgBlock block =
        packArgBlock({packInt(socket), packBytes(data), packInt(static_cast<std::int32_t>(data.size()))});
    try {
        state.callback(block);
    } catch (...) {
        // Nothing may escape a thread entry.
    }
}

// Serves queued sockets until stop() ends the workers and none is left.
void runWorker(std::shared_ptr<HttpServer::State> state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->work.wait(lock, [&] { return !state->queued.empty() || state->endWorkers; });
        if (state->queued.empty()) return;
        const auto [socket, data] = std::move(state->queued.front());
        state->queued.pop_front();
        ++state->busyWorkers;
        lock.unlock();
        serveRequest(*state, socket, data);
        lock.lock();
        --state->busyWorkers;
    }
}

void handToWorker(const std::shared_ptr<HttpServer::State>& state, int socket, std::string data) {
    std::unique_lock<std::mutex> lock(state->mutex);
    const HttpServerLimits& limits = state->limits;
    const int freeWorkers = static_cast<int>(state->workers.size()) - state->busyWorkers;
    // Sockets, this one too, that no free worker is there for.
    const int unserved = static_cast<int>(state->queued.size()) + 1 - freeWorkers;
    if (unserved > 0 && static_cast<int>(state->workers.size()) < limits.maxConnectionThreads) {
        platform::JoinableThread worker;
        if (worker.start([state] { runWorker(state); })) {
            state->workers.push_back(std::move(worker));
        } else if (state->workers.empty()) {
            // No thread now and none to serve it in turn.
            lock.unlock();
            state->sockets.closeSocket(socket);
            return;
        }
    } else if (unserved > limits.maxQueuedRequests) {
        lock.unlock();
        state->sockets.closeSocket(socket);
        return;
    }
    state->queued.emplace_back(socket, std::move(data));
    state->work.notify_one();
}

// The first receive of a connection, read here so that a worker only answers;
// false when nothing has arrived yet. A peer that left is closed.
bool receiveRequest(const std::shared_ptr<HttpServer::State>& state, int socket) {
    std::string data;
    switch (state->sockets.receiveAvailable(socket, data)) {
    case SocketObject::Received::data:
        handToWorker(state, socket, std::move(data));
        return true;
    case SocketObject::Received::closed:
        state->sockets.closeSocket(socket);
        return true;
    case SocketObject::Received::nothingYet:
        break;
    }
    return false;
}

// Every connection that is new or still silent is one entry of a single wait,
// so a flood of silent connections holds no thread and shuts nobody out.
void acceptConnections(std::shared_ptr<HttpServer::State> state) {
    SocketObject& sockets = state->sockets;
    const int listener = state->listenSocket;
    SilentConnections silent(sockets, state->limits);
    std::vector<int> watched, ready;
    while (!state->stopping) {
        watched.assign(1, listener);
        silent.appendSockets(watched);
        if (!sockets.waitReadable(watched, silent.waitMs(), ready)) {
            // Out of memory or handles, say: do not spin on a wait that fails at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            silent.closeExpired();
            continue;
        }
        if (state->stopping) return;
        std::sort(ready.begin(), ready.end());
        for (const auto& entry : silent.takeReady(ready)) {
            if (!receiveRequest(state, entry.socket)) silent.putBack(entry);
        }
        if (std::binary_search(ready.begin(), ready.end(), listener)) {
            int accepted = 0;
            // The listener does not block: take what is pending, at most one
            // room's worth, so that a batch never pushes out its own members.
            for (; accepted < state->limits.maxWaitingConnections; ++accepted) {
                int client = sockets.acceptClient(listener);
                if (client <= 0) break;
                // Most clients send their request with the connect: try it
                // before paying for another wait.
                if (!receiveRequest(state, client)) silent.add(client);
            }
            // Readable but nothing to accept: out of handles, say. Do not spin.
            if (accepted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        silent.closeExpired();
    }
}

}  // namespace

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
        !sockets.setBlocking(listener, false) || !sockets.getLocalAddress(listener, nullptr, &state->port)) {
        sockets.closeSocket(listener);
        return false;
    }
    state->listenSocket = listener;
    state->stopping = false;
    state->address = address;
    state->callback = std::move(callback);
    if (!state->acceptThread.start([state = state] { acceptConnections(state); })) {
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
    // A connection wakes the wait on every platform; closing the listening
    // socket does not wake it on Linux.
    const std::string wakeAddress = state->address == "0.0.0.0" ? "127.0.0.1" : state->address;
    int wake = sockets.createSocket();
    if (wake > 0) {
        sockets.connectSocket(wake, wakeAddress, state->port);
        sockets.closeSocket(wake);
    }
    state->acceptThread.join();
    sockets.closeSocket(state->listenSocket);
    state->listenSocket = 0;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->endWorkers = true;
    }
    state->work.notify_all();
    // Only the accept thread starts workers, and it has ended.
    for (platform::JoinableThread& worker : state->workers) worker.join();
    state->workers.clear();
    state->endWorkers = false;
}

int HttpServer::port() const {
    return state->port;
}

int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot) {
    httpWebRoot = webRoot;
    if (!sharedSocketObject) return 0;
    auto server = std::make_unique<HttpServer>(*sharedSocketObject);
    if (!server->start(port, "0.0.0.0", std::move(callback))) return 0;
    // Never stopped: the server runs until the process ends, and its worker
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
