#include "api/http_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "api/http_closing.h"
#include "api/http_connection.h"
#include "api/socket_object.h"
#include "api/socket_waker.h"
#include "platform/threads.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds millis(int ms) {
    return std::chrono::milliseconds(ms);
}

// The bytes hold the blank line that ends the headers (a bare LF pair too,
// so that such a client is not kept waiting), or all a request may have.
bool requestComplete(const std::string& received) {
    return received.size() >= static_cast<std::size_t>(SocketObject::kReceiveLimit) ||
           received.find("\r\n\r\n") != std::string::npos || received.find("\n\n") != std::string::npos;
}

// Accepted connections whose request has not come whole yet, oldest first.
// Owned by the accept thread alone.
class SilentConnections {
public:
    struct Entry {
        int socket;
        Clock::time_point since;
        // What came so far, and when it must be answered as it stands.
        std::string received;
        Clock::time_point answerBy;
    };

    SilentConnections(SocketObject& sockets, const HttpServerLimits& limits) : sockets(sockets), limits(limits) {}
    ~SilentConnections() {
        for (const Entry& e : entries) sockets.closeSocket(e.socket);
    }
    SilentConnections(const SilentConnections&) = delete;
    SilentConnections& operator=(const SilentConnections&) = delete;

    void add(int socket, std::string received) {
        if (static_cast<int>(entries.size()) >= limits.maxWaitingConnections) {
            sockets.closeSocket(entries.front().socket);
            entries.pop_front();
        }
        const Clock::time_point now = Clock::now();
        Entry entry{socket, now, {}, now + millis(limits.idleTimeoutMs)};
        gained(entry, std::move(received));
        entries.push_back(std::move(entry));
    }

    // More bytes of an entry's request.
    void gained(Entry& entry, std::string more) {
        if (more.empty()) return;
        if (entry.received.empty()) {
            entry.answerBy = std::min(entry.answerBy, Clock::now() + millis(limits.partialRequestMs));
        }
        entry.received += more;
    }

    void appendSockets(std::vector<int>& list) const {
        for (const Entry& e : entries) list.push_back(e.socket);
    }

    // Takes the entries of the sorted ready sockets out of the set and returns them.
    std::vector<Entry> takeReady(const std::vector<int>& sortedReady) {
        std::vector<Entry> taken;
        auto isReady = [&](Entry& e) {
            if (!std::binary_search(sortedReady.begin(), sortedReady.end(), e.socket)) return false;
            taken.push_back(std::move(e));
            return true;
        };
        entries.erase(std::remove_if(entries.begin(), entries.end(), isReady), entries.end());
        return taken;
    }

    // A taken entry whose request is still not whole goes back in its place.
    void putBack(Entry entry) {
        auto notLater = [](const Entry& e, Clock::time_point since) { return e.since <= since; };
        const auto place = std::lower_bound(entries.begin(), entries.end(), entry.since, notLater);
        entries.insert(place, std::move(entry));
    }

    // Entries past their time: those with part of a request are taken out
    // and returned, to be answered as they stand; silent ones are closed.
    std::vector<Entry> takeExpired() {
        const Clock::time_point now = Clock::now();
        std::vector<Entry> partial;
        auto expired = [&](Entry& e) {
            if (e.answerBy > now) return false;
            if (e.received.empty()) {
                sockets.closeSocket(e.socket);
            } else {
                partial.push_back(std::move(e));
            }
            return true;
        };
        entries.erase(std::remove_if(entries.begin(), entries.end(), expired), entries.end());
        return partial;
    }

    // Until the first one expires; -1 (for ever) when there is none.
    int waitMs() const {
        if (entries.empty()) return -1;
        Clock::time_point first = entries.front().answerBy;
        for (const Entry& e : entries) first = std::min(first, e.answerBy);
        // Rounded up, so the wait does not end just before the deadline and spin.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count() + 1;
        return static_cast<int>(std::max<decltype(ms)>(ms, 0));
    }

private:
    SocketObject& sockets;
    const HttpServerLimits& limits;
    std::deque<Entry> entries;
};

}  // namespace

struct HttpServer::State {
    State(SocketObject& sockets, HttpServerLimits limits)
        : sockets(sockets),
          limits(limits),
          waker(sockets),
          closing(sockets, {limits.replyTimeoutMs, limits.lingerMs, limits.maxClosingConnections}) {}

    SocketObject& sockets;
    const HttpServerLimits limits;
    // Set before the accept thread starts, read-only afterwards.
    HttpRequestCallback callback;
    std::string webRoot;
    int listenSocket = 0;
    int port = 0;
    platform::JoinableThread acceptThread;
    // Ends the accept thread's wait: a reply handed over, or stop().
    SocketWaker waker;
    // Replies that workers handed back, finished by the accept thread.
    ClosingConnections closing;

    std::atomic<bool> stopping{false};
    // Guards everything below; work is signalled when a socket is queued and
    // when the workers are to end.
    std::mutex mutex;
    std::condition_variable work;
    // Sockets with their request, waiting for a worker.
    std::deque<std::pair<int, std::string>> queued;
    // Started by the accept thread as needed, joined by stop(). A worker ends
    // only then, so that a flood of requests costs no thread starts.
    std::vector<platform::JoinableThread> workers;
    int busyWorkers = 0;
    bool endWorkers = false;
};

namespace {

// One request: parsed, then answered by the callback through replies, which
// send what the socket takes at once; the rest and the close are the accept
// thread's, so a peer that does not read never holds the worker.
void serveRequest(HttpServer::State& state, ReplySockets& replies, int socket, const std::string& data) {
    ArgBlock block =
        packArgBlock({packInt(socket), packBytes(data), packInt(static_cast<std::int32_t>(data.size()))});
    replies.begin(socket);
    try {
        processRequest(block, replies, state.webRoot, state.callback);
    } catch (...) {
        // Nothing may escape a thread entry.
    }
    ReplySockets::Reply reply = replies.finish();
    reply.linger = requestMaySendMore(data);
    // Most replies go out whole and end here, as they always did.
    if (!closeFinishedReply(state.sockets, reply)) state.closing.handOver(std::move(reply), state.waker);
}

// Serves queued sockets until stop() ends the workers and none is left.
void runWorker(std::shared_ptr<HttpServer::State> state) {
    ReplySockets replies(state->sockets);
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->work.wait(lock, [&] { return !state->queued.empty() || state->endWorkers; });
        if (state->queued.empty()) return;
        const auto [socket, data] = std::move(state->queued.front());
        state->queued.pop_front();
        ++state->busyWorkers;
        lock.unlock();
        serveRequest(*state, replies, socket, data);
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

// Reads what a connection has brought, here so that a worker only answers.
// A request whose headers are whole goes to a worker; a peer that left
// without a byte is closed. False when the request is not whole yet: the
// entry then holds what came.
bool receiveRequest(const std::shared_ptr<HttpServer::State>& state, SilentConnections& silent,
                    SilentConnections::Entry& entry) {
    std::string more;
    const int room = SocketObject::kReceiveLimit - static_cast<int>(entry.received.size());
    switch (state->sockets.receiveAvailable(entry.socket, more, room)) {
    case SocketObject::Received::data:
        silent.gained(entry, std::move(more));
        if (!requestComplete(entry.received)) return false;
        break;
    case SocketObject::Received::closed:
        // Ended after part of a request: it is answered as it stands.
        if (entry.received.empty()) {
            state->sockets.closeSocket(entry.socket);
            return true;
        }
        break;
    case SocketObject::Received::nothingYet:
        return false;
    }
    handToWorker(state, entry.socket, std::move(entry.received));
    return true;
}

// A new connection: most clients send their request with the connect, so it
// is tried before paying for another wait.
void receiveNewConnection(const std::shared_ptr<HttpServer::State>& state, SilentConnections& silent, int socket) {
    std::string first;
    switch (state->sockets.receiveAvailable(socket, first)) {
    case SocketObject::Received::data:
        // As it always was: a request whose headers end in the first receive is answered at once.
        if (requestComplete(first)) {
            handToWorker(state, socket, std::move(first));
            return;
        }
        break;
    case SocketObject::Received::closed:
        state->sockets.closeSocket(socket);
        return;
    case SocketObject::Received::nothingYet:
        break;
    }
    silent.add(socket, std::move(first));
}

// Every connection that is new, still silent or part way through its
// request, and every reply still going out or waiting for its peer's close,
// is one entry of a single wait, so that such peers hold no thread and shut
// nobody out.
void acceptConnections(std::shared_ptr<HttpServer::State> state) {
    SocketObject& sockets = state->sockets;
    const int listener = state->listenSocket;
    SilentConnections silent(sockets, state->limits);
    ClosingConnections& closing = state->closing;
    std::vector<int> reads, writes, readyReads, readyWrites;
    auto expire = [&] {
        for (auto& entry : silent.takeExpired()) handToWorker(state, entry.socket, std::move(entry.received));
        closing.closeExpired();
    };
    while (!state->stopping) {
        reads.assign({listener, state->waker.socket()});
        writes.clear();
        silent.appendSockets(reads);
        closing.appendSockets(reads, writes);
        const int silentWait = silent.waitMs(), closingWait = closing.waitMs();
        const int wait = silentWait < 0 ? closingWait : closingWait < 0 ? silentWait : std::min(silentWait, closingWait);
        if (!sockets.waitReady(reads, writes, wait, readyReads, readyWrites)) {
            // Out of memory or handles, say: do not spin on a wait that fails at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            expire();
            continue;
        }
        if (state->stopping) break;
        std::sort(readyReads.begin(), readyReads.end());
        std::sort(readyWrites.begin(), readyWrites.end());
        auto ready = [&](int socket) { return std::binary_search(readyReads.begin(), readyReads.end(), socket); };
        if (ready(state->waker.socket())) state->waker.drain();
        for (auto& entry : silent.takeReady(readyReads)) {
            if (!receiveRequest(state, silent, entry)) silent.putBack(std::move(entry));
        }
        closing.onReady(readyReads, readyWrites);
        // After the ready lists are used: a socket handed over now was not waited on.
        closing.takeHandedOver();
        if (ready(listener)) {
            int accepted = 0;
            // The listener does not block: take what is pending, at most one
            // room's worth, so that a batch never pushes out its own members.
            for (; accepted < state->limits.maxWaitingConnections; ++accepted) {
                int client = sockets.acceptClient(listener);
                if (client <= 0) break;
                receiveNewConnection(state, silent, client);
            }
            // Readable but nothing to accept: out of handles, say. Do not spin.
            if (accepted == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        expire();
    }
    closing.closeAll();
}

}  // namespace

HttpServer::HttpServer(SocketObject& sockets, HttpServerLimits limits)
    : state(std::make_shared<State>(sockets, limits)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(int port, const std::string& address, HttpRequestCallback callback,
                       const std::string& webRoot) {
    if (state->listenSocket > 0 || !state->waker.valid()) return false;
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
    state->callback = std::move(callback);
    state->webRoot = webRoot;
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
    state->waker.wake();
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
    // What the last workers handed over after the accept thread had ended.
    state->closing.closeAll();
    state->endWorkers = false;
}

int HttpServer::port() const {
    return state->port;
}

int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot) {
    if (!sharedSocketObject) return 0;
    auto server = std::make_unique<HttpServer>(*sharedSocketObject);
    if (!server->start(port, "0.0.0.0", std::move(callback), webRoot)) return 0;
    // Never stopped: the server runs until the process ends, and its worker
    // threads may still be at work then.
    static std::vector<HttpServer*>& running = *new std::vector<HttpServer*>;
    running.push_back(server.release());
    return 1;
}
