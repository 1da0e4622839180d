#include "api/relay_client.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "api/arg_block.h"
#include "api/socket_object.h"
#include "platform/processes.h"

struct RelayClient::State {
    State(SocketObject& sockets, RelayEndpoints endpoints, StatusSink showStatus)
        : sockets(sockets), endpoints(std::move(endpoints)), showStatus(std::move(showStatus)) {}

    SocketObject& sockets;
    const RelayEndpoints endpoints;
    const StatusSink showStatus;
    // The current control socket, 0 when closed. Whoever takes a socket out of
    // it with exchange closes that socket, so each is closed once.
    std::atomic<int> relaySocket{0};
    mutable std::mutex lock;
    std::string relayPublicAddress;  // guarded by lock
};

namespace {

using State = RelayClient::State;

constexpr int kSourceSocket = 1;
constexpr int kTargetSocket = 2;

// The two sockets of one tunnel, shared by its two pipes. The first pipe to
// stop tells the other; the last one closes both sockets, so that neither is
// closed while its partner may still use the number, which a new socket can
// get at once.
struct TunnelEnd {
    std::atomic<bool> ending{false};
    std::atomic<int> pipes{2};
};

// How often a pipe waiting for bytes looks whether its partner has stopped.
constexpr int kPartnerCheckMs = 200;

void endPipe(SocketObject& sockets, TunnelEnd& end, int first, int second) {
    end.ending.store(true);
    if (end.pipes.fetch_sub(1) != 1) return;
    sockets.closeSocket(first);
    sockets.closeSocket(second);
}

void pipeBytes(SocketObject& sockets, ArgBlock block, std::shared_ptr<TunnelEnd> end) {
    const int source = unpackInt(block, kSourceSocket, true);
    const int target = unpackInt(block, kTargetSocket, true);
    block.elements.clear();
    std::string bytes;
    std::vector<int> ready;
    while (!end->ending.load()) {
        if (!sockets.waitReadable({source}, kPartnerCheckMs, ready)) break;
        if (ready.empty()) continue;
        if (!sockets.receiveBytes(source, bytes) || !sockets.sendBytes(target, bytes)) break;
    }
    endPipe(sockets, *end, source, target);
}

bool startPipe(const std::shared_ptr<State>& state, int source, int target, const std::shared_ptr<TunnelEnd>& end) {
    ArgBlock block = packArgBlock({packInt(source), packInt(target)});
    return platform::startDetachedThread([state, block = std::move(block), end]() mutable {
        pipeBytes(state->sockets, std::move(block), end);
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
    if (!connected) {
        // Closed here too, so that a local connection never holds one of the
        // API's connection threads for nothing.
        sockets.closeSocket(local);
        sockets.closeSocket(remote);
        return;
    }
    auto end = std::make_shared<TunnelEnd>();
    // pipeLocalToRelay, then pipeRelayToLocal.
    if (!startPipe(state, local, remote, end)) {
        sockets.closeSocket(local);
        sockets.closeSocket(remote);
        return;
    }
    // Without its partner the first pipe ends as if the partner had stopped.
    if (!startPipe(state, remote, local, end)) endPipe(sockets, *end, local, remote);
}

void runRelayControl(const std::shared_ptr<State>& state, int controlSocket) {
    std::string block;
    // A newer switch-on or a switch-off replaces the socket: this thread then ends.
    while (state->relaySocket.load() == controlSocket && state->sockets.receiveBytes(controlSocket, block)) {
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
}

}  // namespace

RelayClient::RelayClient(SocketObject& sockets, RelayEndpoints endpoints, StatusSink showStatus)
    : state(std::make_shared<State>(sockets, std::move(endpoints), std::move(showStatus))) {}

void RelayClient::startRelay() {
    SocketObject& sockets = state->sockets;
    const int fresh = sockets.createSocket();
    const int previous = state->relaySocket.exchange(fresh > 0 ? fresh : 0);
    if (previous > 0) sockets.closeSocket(previous);
    if (fresh <= 0) return;
    if (!sockets.connectSocket(fresh, state->endpoints.relayServerAddress, state->endpoints.controlPort)) return;
    auto shared = state;
    platform::startDetachedThread([shared, fresh] { runRelayControl(shared, fresh); });
}

void RelayClient::stopRelay() {
    const int current = state->relaySocket.exchange(0);
    if (current > 0) state->sockets.closeSocket(current);
    state->showStatus(kRelayStatusOff);
}

void RelayClient::sendRelayHeartbeat() {
    const int current = state->relaySocket.load();
    if (current > 0) state->sockets.sendBytes(current, relayHeartbeat());
}

std::string RelayClient::publicAddress() const {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->relayPublicAddress;
}
