// The relay client: a control connection to the relay server, its heartbeat,
// the public address that the server announces, and the tunnels it asks for,
// each joining a new connection to the local API with a new one to the server.
// Nothing is reported on failure.
//
// Each socket belongs to one thread, which closes it: the control thread its
// control connection, the last pipe of a tunnel the tunnel's two. Others only
// wake them (socket_waker.h), so no thread waits on the relay server for the
// UI, and no socket number is used after its close.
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

    // Returns at once: a new control thread connects (waiting up to the
    // socket object's 15 s) and then reads the control connection. The
    // previous one, if any, is told to close its connection and end.
    void startRelay();
    // Tells the control thread to close its connection, then shows
    // kRelayStatusOff. Tunnels go on.
    void stopRelay();
    // Asks the control thread for a heartbeat on its connection; never waits.
    // Failures are ignored.
    void sendRelayHeartbeat();
    // The server's address, ":" and the last notice's text; "" before one.
    std::string publicAddress() const;

    struct State;

private:
    // Shared with the threads, which may outlive the client.
    std::shared_ptr<State> state;
};
