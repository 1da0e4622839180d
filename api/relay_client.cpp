#include "api/relay_client.h"

#include <algorithm>
#include <atomic>
#include <mutex>
// steady_clock; <chrono> itself holds a text that GBK cannot encode.
#include <thread>
#include <utility>
#include <vector>

#include "api/arg_block.h"
#include "api/socket_object.h"
#include "api/socket_waker.h"
#include "platform/threads.h"

namespace {

// One switch-on's control connection. Its socket belongs to the control
// thread alone, which closes it: the UI thread only asks, through the waker,
// so no socket number is used after its close, and nothing the UI thread
// does can wait on the relay server.
struct ControlLink {
    explicit ControlLink(SocketObject& sockets) : waker(sockets) {}
    SocketWaker waker;
    std::atomic<bool> stop{false};
    std::atomic<bool> heartbeatDue{false};
};

}  // namespace

struct RelayClient::State {
    State(SocketObject& sockets, RelayEndpoints endpoints, StatusSink showStatus)
        : sockets(sockets), endpoints(std::move(endpoints)), showStatus(std::move(showStatus)) {}

    SocketObject& sockets;
    const RelayEndpoints endpoints;
    const StatusSink showStatus;
    mutable std::mutex lock;
    std::shared_ptr<ControlLink> current;  // guarded by lock; the last switch-on's
    std::string relayPublicAddress;        // guarded by lock
};

namespace {

using State = RelayClient::State;
using Clock = std::chrono::steady_clock;

constexpr int kSourceSocket = 1;
constexpr int kTargetSocket = 2;

// Once a tunnel's one side has ended, what the other still sends is read and
// passed on (to a target that may be gone) this long at most before the
// close: a close with bytes unread would reset the connection and could cost
// its peer the last bytes passed on.
constexpr int kTunnelLingerMs = 2000;

// The two sockets of one tunnel, shared by its two pipes. The first pipe to
// see its source end tells the other through the waker; the last one closes
// both sockets, so that neither is closed while its partner may still use
// the number, which a new socket can get at once.
struct Tunnel {
    explicit Tunnel(SocketObject& sockets) : waker(sockets) {}
    SocketWaker waker;
    std::atomic<bool> ending{false};
    std::atomic<int> pipes{2};
};

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

void endPipe(SocketObject& sockets, Tunnel& tunnel, int first, int second) {
    if (tunnel.pipes.fetch_sub(1) != 1) return;
    sockets.closeSocket(first);
    sockets.closeSocket(second);
}

// Copies source to target until source ends. A failed send is ignored: the
// other side may have ended while this one still has bytes for it. When
// source ends, target learns it after the bytes passed on, and the partner
// is woken; a pipe whose partner has ended goes on a moment at most, so that
// nothing is closed with bytes unread.
void pipeBytes(SocketObject& sockets, ArgBlock block, std::shared_ptr<Tunnel> tunnel) {
    const int source = unpackInt(block, kSourceSocket, true);
    const int target = unpackInt(block, kTargetSocket, true);
    block.elements.clear();
    std::string bytes;
    std::vector<int> ready;
    const std::vector<int> watched = {source, tunnel->waker.socket()};
    bool partnerEnded = false;
    Clock::time_point lingerEnd;
    for (;;) {
        const int wait = partnerEnded ? millisecondsUntil(lingerEnd) : -1;
        if (!sockets.waitReadable(watched, wait, ready) || ready.empty()) break;
        if (std::find(ready.begin(), ready.end(), tunnel->waker.socket()) != ready.end()) {
            tunnel->waker.drain();
            if (!partnerEnded && tunnel->ending.load()) {
                partnerEnded = true;
                lingerEnd = Clock::now() + std::chrono::milliseconds(kTunnelLingerMs);
            }
        }
        if (std::find(ready.begin(), ready.end(), source) == ready.end()) continue;
        if (!sockets.receiveBytes(source, bytes)) {
            if (!tunnel->ending.exchange(true)) {
                sockets.shutdownSending(target);
                tunnel->waker.wake();
            }
            break;
        }
        sockets.sendBytes(target, bytes);
    }
    endPipe(sockets, *tunnel, source, target);
}

bool startPipe(const std::shared_ptr<State>& state, int source, int target, const std::shared_ptr<Tunnel>& tunnel) {
    ArgBlock block = packArgBlock({packInt(source), packInt(target)});
    return platform::startDetachedThread([state, block = std::move(block), tunnel]() mutable {
        pipeBytes(state->sockets, std::move(block), tunnel);
    });
}

bool isPort(int port) {
    return port > 0 && port <= 65535;
}

void openRelaySession(const std::shared_ptr<State>& state, int port) {
    SocketObject& sockets = state->sockets;
    const int remote = sockets.createSocket();
    const int local = sockets.createSocket();
    const bool connected = local > 0 && sockets.connectSocket(local, "127.0.0.1", state->endpoints.localPort) &&
                           remote > 0 && isPort(port) &&
                           sockets.connectSocket(remote, state->endpoints.relayServerAddress, port);
    auto tunnel = connected ? std::make_shared<Tunnel>(sockets) : nullptr;
    if (!tunnel || !tunnel->waker.valid()) {
        // Closed here too, so that a local connection never holds one of the
        // API's connections for nothing.
        sockets.closeSocket(local);
        sockets.closeSocket(remote);
        return;
    }
    // pipeLocalToRelay, then pipeRelayToLocal.
    if (!startPipe(state, local, remote, tunnel)) {
        sockets.closeSocket(local);
        sockets.closeSocket(remote);
        return;
    }
    // Without its partner the first pipe ends as if the partner had ended.
    if (!startPipe(state, remote, local, tunnel)) {
        tunnel->ending.store(true);
        tunnel->waker.wake();
        endPipe(sockets, *tunnel, local, remote);
    }
}

void handleControlBlock(const std::shared_ptr<State>& state, const std::string& block) {
    const RelayControlBlock parsed = parseRelayControlBlock(block);
    if (parsed.hasAddressNotice) {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->relayPublicAddress = state->endpoints.relayServerAddress + ":" + parsed.addressNotice;
            text = kRelayStatusPrefix + state->relayPublicAddress;
        }
        state->showStatus(text);
    }
    if (parsed.hasSessionRequest) {
        const int port = parsed.sessionPort;
        platform::startDetachedThread([state, port] { openRelaySession(state, port); });
    }
}

bool contains(const std::vector<int>& list, int socket) {
    return std::find(list.begin(), list.end(), socket) != list.end();
}

// The socket object's connect with its 15 s wait, which a switch-off ends early.
bool connectControl(const State& state, ControlLink& link, int socket) {
    SocketObject& sockets = state.sockets;
    if (!sockets.setBlocking(socket, false)) return false;
    switch (sockets.beginConnect(socket, state.endpoints.relayServerAddress, state.endpoints.controlPort)) {
    case SocketObject::Connecting::connected: return true;
    case SocketObject::Connecting::failed: return false;
    case SocketObject::Connecting::pending: break;
    }
    const Clock::time_point end = Clock::now() + std::chrono::seconds(SocketObject::kConnectWaitSeconds);
    std::vector<int> readable, writable;
    while (!link.stop.load()) {
        const int wait = millisecondsUntil(end);
        if (wait == 0 || !sockets.waitReady({link.waker.socket()}, {socket}, wait, readable, writable)) return false;
        if (contains(writable, socket)) return sockets.connectSucceeded(socket);
        // Heartbeats due before the connection stands have nothing to go on.
        link.waker.drain();
        link.heartbeatDue.store(false);
    }
    return false;
}

// Reads the control connection and sends the heartbeats the UI asks for,
// until the connection ends or a switch-off or a newer switch-on stops it.
// A heartbeat that finds no room waits here for it, and while one waits the
// next ones are dropped: a server that stops reading costs nothing else.
void runControlLoop(const std::shared_ptr<State>& state, ControlLink& link, int socket) {
    SocketObject& sockets = state->sockets;
    std::string block, unsent;
    std::vector<int> readable, writable;
    for (;;) {
        const std::vector<int> writes = unsent.empty() ? std::vector<int>{} : std::vector<int>{socket};
        if (!sockets.waitReady({socket, link.waker.socket()}, writes, -1, readable, writable)) return;
        if (contains(readable, link.waker.socket())) link.waker.drain();
        if (link.stop.load()) return;
        if (link.heartbeatDue.exchange(false) && unsent.empty()) unsent = relayHeartbeat();
        if (contains(readable, socket)) {
            switch (sockets.receiveAvailable(socket, block)) {
            case SocketObject::Received::data: handleControlBlock(state, block); break;
            case SocketObject::Received::closed: return;
            case SocketObject::Received::nothingYet: break;
            }
        }
        if (!unsent.empty()) {
            const int n = sockets.sendAvailable(socket, unsent.data(), static_cast<int>(unsent.size()));
            // A failed heartbeat is ignored; the next receive tells whether the connection stands.
            if (n < 0) unsent.clear();
            else unsent.erase(0, static_cast<std::size_t>(n));
        }
    }
}

void runRelayControl(const std::shared_ptr<State>& state, const std::shared_ptr<ControlLink>& link, int socket) {
    if (connectControl(*state, *link, socket)) runControlLoop(state, *link, socket);
    state->sockets.closeSocket(socket);
}

void stopLink(const std::shared_ptr<ControlLink>& link) {
    if (!link) return;
    link->stop.store(true);
    link->waker.wake();
}

}  // namespace

RelayClient::RelayClient(SocketObject& sockets, RelayEndpoints endpoints, StatusSink showStatus)
    : state(std::make_shared<State>(sockets, std::move(endpoints), std::move(showStatus))) {}

void RelayClient::startRelay() {
    SocketObject& sockets = state->sockets;
    auto link = std::make_shared<ControlLink>(sockets);
    const int fresh = link->waker.valid() ? sockets.createSocket() : -1;
    std::shared_ptr<ControlLink> previous;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        previous = std::exchange(state->current, fresh > 0 ? link : nullptr);
    }
    stopLink(previous);
    if (fresh <= 0) return;
    auto shared = state;
    if (!platform::startDetachedThread([shared, link, fresh] { runRelayControl(shared, link, fresh); })) {
        sockets.closeSocket(fresh);
    }
}

void RelayClient::stopRelay() {
    std::shared_ptr<ControlLink> previous;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        previous = std::exchange(state->current, nullptr);
    }
    stopLink(previous);
    state->showStatus(kRelayStatusOff);
}

void RelayClient::sendRelayHeartbeat() {
    std::shared_ptr<ControlLink> link;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        link = state->current;
    }
    // One wake for a run of heartbeats that the control thread has not taken yet.
    if (link && !link->heartbeatDue.exchange(true)) link->waker.wake();
}

std::string RelayClient::publicAddress() const {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->relayPublicAddress;
}
