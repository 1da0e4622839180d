// The relay client against a relay server and a local API made of plain
// loopback listeners in the test. Windows only: a switch-off and a tunnel's
// end wake a receive waiting in another thread by closing its socket, which
// Winsock does and BSD sockets do not.
#include "api/relay_client.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "api/socket_object.h"
#include "tests/support/wait_for.h"

namespace {

constexpr int kWaitMs = 10000;

// Records every close the client makes.
class RecordingSockets : public SocketObject {
public:
    bool closeSocket(int socket) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++closes[socket];
        }
        return SocketObject::closeSocket(socket);
    }
    std::map<int, int> closeCounts() {
        std::lock_guard<std::mutex> guard(lock);
        return closes;
    }
    // Handle values are reused once closed: a case that opens sockets again
    // starts counting afresh.
    void clear() {
        std::lock_guard<std::mutex> guard(lock);
        closes.clear();
    }

private:
    std::mutex lock;
    std::map<int, int> closes;  // guarded by lock
};

class RelayClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        control = listenOnLoopback(controlPort);
        local = listenOnLoopback(localPort);
        tunnel = listenOnLoopback(tunnelPort);
        client = std::make_unique<RelayClient>(clientSockets, RelayEndpoints{"127.0.0.1", controlPort, localPort},
                                               [this](const std::string& text) {
                                                   std::lock_guard<std::mutex> guard(lock);
                                                   statusTexts.push_back(text);
                                               });
    }

    void TearDown() override {
        client->stopRelay();
        for (int s : opened) sockets.closeSocket(s);
    }

    int listenOnLoopback(int& port) {
        const int s = sockets.createSocket();
        EXPECT_TRUE(sockets.bindSocket(s, 0, "127.0.0.1") && sockets.listenSocket(s) &&
                    sockets.getLocalAddress(s, nullptr, &port));
        opened.push_back(s);
        return s;
    }

    // The next connection to listener, 0 when none comes in time.
    int acceptWithin(int listener) {
        std::vector<int> ready;
        if (!sockets.waitReadable({listener}, kWaitMs, ready) || ready.empty()) return 0;
        const int s = sockets.acceptClient(listener);
        if (s > 0) {
            sockets.setTimeouts(s, kWaitMs);
            opened.push_back(s);
        }
        return s;
    }

    std::string lastStatus() {
        std::lock_guard<std::mutex> guard(lock);
        return statusTexts.empty() ? "" : statusTexts.back();
    }

    // Readable in time, and the receive fails: the peer has closed.
    bool peerClosed(int s) {
        std::vector<int> ready;
        if (!sockets.waitReadable({s}, kWaitMs, ready) || ready.empty()) return false;
        std::string bytes;
        return !sockets.receiveBytes(s, bytes);
    }

    // The client's connected control socket and the server's end of it.
    int switchOn() {
        client->startRelay();
        return acceptWithin(control);
    }

    // A session request for the tunnel listener: the local end, then the remote end.
    std::pair<int, int> openTunnel(int serverControl) {
        sockets.sendBytes(serverControl, packRelaySessionRequest(std::to_string(tunnelPort)));
        const int localEnd = acceptWithin(local);
        const int remoteEnd = localEnd > 0 ? acceptWithin(tunnel) : 0;
        return {localEnd, remoteEnd};
    }

    // Every socket the client closed, closed once.
    void expectClosedOnce() {
        for (const auto& [socket, count] : clientSockets.closeCounts()) EXPECT_EQ(count, 1) << "socket " << socket;
    }

    SocketObject sockets;
    // Never freed: the client's threads may still be ending after the case.
    RecordingSockets& clientSockets = *new RecordingSockets;
    int control = 0, local = 0, tunnel = 0;
    int controlPort = 0, localPort = 0, tunnelPort = 0;
    std::vector<int> opened;
    std::mutex lock;
    std::vector<std::string> statusTexts;  // guarded by lock
    std::unique_ptr<RelayClient> client;
};

TEST_F(RelayClientTest, NoticeHeartbeatAndSwitchOff) {
    const int serverControl = switchOn();
    ASSERT_GT(serverControl, 0);
    sockets.sendBytes(serverControl, packRelayAddressNotice("40001"));
    EXPECT_TRUE(waitFor([&] { return lastStatus() == " 映射地址：127.0.0.1:40001"; }, kWaitMs)) << lastStatus();
    EXPECT_EQ(client->publicAddress(), "127.0.0.1:40001");

    client->sendRelayHeartbeat();
    std::string bytes;
    ASSERT_TRUE(sockets.receiveBytes(serverControl, bytes));
    EXPECT_EQ(bytes, "\x01\x01\x01");

    client->stopRelay();
    EXPECT_EQ(lastStatus(), " 映射地址：关闭");
    EXPECT_TRUE(peerClosed(serverControl));
    // Again while off: the same text, nothing closed twice, no heartbeat on a closed socket.
    client->stopRelay();
    client->sendRelayHeartbeat();
    EXPECT_EQ(lastStatus(), " 映射地址：关闭");
    expectClosedOnce();
}

TEST_F(RelayClientTest, SecondSwitchOnReplacesTheControlConnection) {
    const int first = switchOn();
    ASSERT_GT(first, 0);
    const int second = switchOn();
    ASSERT_GT(second, 0);
    EXPECT_TRUE(peerClosed(first));
    sockets.sendBytes(second, packRelayAddressNotice("40002"));
    EXPECT_TRUE(waitFor([&] { return client->publicAddress() == "127.0.0.1:40002"; }, kWaitMs));
    client->stopRelay();
    EXPECT_TRUE(peerClosed(second));
    expectClosedOnce();
}

TEST_F(RelayClientTest, TunnelCopiesBothWaysAndEndsWithEitherSide) {
    const int serverControl = switchOn();
    ASSERT_GT(serverControl, 0);
    for (bool remoteEnds : {true, false}) {
        const auto [localEnd, remoteEnd] = openTunnel(serverControl);
        ASSERT_GT(localEnd, 0);
        ASSERT_GT(remoteEnd, 0);
        const std::string request("GET /help HTTP/1.1\r\n\r\n\0\xff", 24);
        const std::string reply(100000, '\x5a');
        sockets.sendBytes(remoteEnd, request);
        std::string bytes;
        ASSERT_TRUE(sockets.receiveBytes(localEnd, bytes));
        EXPECT_EQ(bytes, request);
        sockets.sendBytes(localEnd, reply);
        std::string relayed;
        while (relayed.size() < reply.size() && sockets.receiveBytes(remoteEnd, bytes)) relayed += bytes;
        EXPECT_EQ(relayed, reply);
        // Either end closing closes the client's other socket of the tunnel too.
        sockets.closeSocket(remoteEnds ? remoteEnd : localEnd);
        std::erase(opened, remoteEnds ? remoteEnd : localEnd);
        EXPECT_TRUE(peerClosed(remoteEnds ? localEnd : remoteEnd)) << (remoteEnds ? "remote ended" : "local ended");
        // The tunnel's two sockets, each once.
        EXPECT_TRUE(waitFor([&] { return clientSockets.closeCounts().size() == 2; }, kWaitMs));
        expectClosedOnce();
        clientSockets.clear();
    }
}

TEST_F(RelayClientTest, SessionWithoutAPortGivesUpAndClosesTheLocalConnection) {
    const int serverControl = switchOn();
    ASSERT_GT(serverControl, 0);
    sockets.sendBytes(serverControl, "\x01\x01\x01");
    const int localEnd = acceptWithin(local);
    ASSERT_GT(localEnd, 0);
    EXPECT_TRUE(peerClosed(localEnd));
    // The control connection still works afterwards.
    sockets.sendBytes(serverControl, packRelayAddressNotice("7"));
    EXPECT_TRUE(waitFor([&] { return client->publicAddress() == "127.0.0.1:7"; }, kWaitMs));
    client->stopRelay();
    expectClosedOnce();
}

TEST_F(RelayClientTest, UnreachableServerShowsNothing) {
    RelayClient unreachable(clientSockets, RelayEndpoints{"127.0.0.1", tunnelPort, localPort},
                            [this](const std::string& text) {
                                std::lock_guard<std::mutex> guard(lock);
                                statusTexts.push_back(text);
                            });
    // Nothing listens on a port whose listener is closed.
    sockets.closeSocket(tunnel);
    std::erase(opened, tunnel);
    unreachable.startRelay();
    unreachable.sendRelayHeartbeat();
    EXPECT_EQ(lastStatus(), "");
    EXPECT_EQ(unreachable.publicAddress(), "");
    unreachable.stopRelay();
    EXPECT_EQ(lastStatus(), " 映射地址：关闭");
    expectClosedOnce();
}

}  // namespace
