// The relay client: a control connection to the relay server, its heartbeat,
// the public address that the server announces, and the tunnels it asks for,
// each joining a new connection to the local API with a new one to the server.
// Nothing is reported on failure.
//
// The tunnels and the control thread end when a receive fails; on Windows
// closing a socket ends a receive that waits on it in another thread, which
// is how a switch-off ends the control thread and a pipe ends its partner.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/relay_protocol.h"

class SocketObject;

// Status pane 0 after each address notice (followed by the public address)
// and after a switch-off.
constexpr const char* kRelayStatusPrefix = " 映射地址：";
constexpr const char* kRelayStatusOff = " 映射地址：关闭";

struct RelayEndpoints {
    std::string relayServerAddress = kDefaultRelayServerAddress;
    int controlPort = kRelayControlPort;
    int localPort = kRelayLocalApiPort;
};

class RelayClient {
public:
    // Called from the control thread with each new status text, and from
    // stopRelay's caller.
    using StatusSink = std::function<void(const std::string& text)>;

    RelayClient(SocketObject& sockets, RelayEndpoints endpoints, StatusSink showStatus);
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    // A new control connection (blocking, up to the socket object's connect
    // wait) and, when it stands, its control thread. A control connection
    // still open is closed: the new one takes its place.
    void startRelay();
    // Closes the control connection, then shows kRelayStatusOff. Tunnels go on.
    void stopRelay();
    // The heartbeat on the current control connection; failures are ignored.
    void sendRelayHeartbeat();
    // The server's address, ":" and the last notice's text; "" before one.
    std::string publicAddress() const;

    struct State;

private:
    // Shared with the threads, which may outlive the client.
    std::shared_ptr<State> state;
};
