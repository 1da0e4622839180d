// The relay client against a relay server and a local API made of plain
// loopback listeners in the test.
#include "api/relay_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/socket_object.h"
#include "tests/support/wait_for.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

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

    // backlog 0 and receiveBuffer are for the cases of servers that do not
    // take a connection or do not read it.
    int listenOnLoopback(int& port, int backlog = -1, int receiveBuffer = 0) {
        const int s = sockets.createSocket();
        if (receiveBuffer > 0) {
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                       sizeof(receiveBuffer));
        }
        EXPECT_TRUE(sockets.bindSocket(s, 0, "127.0.0.1") && sockets.getLocalAddress(s, nullptr, &port));
        EXPECT_TRUE(backlog < 0 ? sockets.listenSocket(s) : listen(s, backlog) == 0);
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
    // Kept to the end of the process: the client's threads may still be
    // ending after the case.
    static RecordingSockets& keptSockets() {
        static std::vector<std::unique_ptr<RecordingSockets>>& kept =
            *new std::vector<std::unique_ptr<RecordingSockets>>;
        static std::mutex keptLock;
        std::lock_guard<std::mutex> guard(keptLock);
        return *kept.emplace_back(std::make_unique<RecordingSockets>());
    }
    RecordingSockets& clientSockets = keptSockets();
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
        const int otherEnd = remoteEnds ? localEnd : remoteEnd;
        EXPECT_TRUE(peerClosed(otherEnd)) << (remoteEnds ? "remote ended" : "local ended");
        // As a peer does once it sees the end.
        sockets.closeSocket(otherEnd);
        std::erase(opened, otherEnd);
        // The tunnel's two sockets and its waker, each once.
        EXPECT_TRUE(waitFor([&] { return clientSockets.closeCounts().size() == 3; }, kWaitMs));
        expectClosedOnce();
        clientSockets.clear();
    }
}

// The API answers after its first receive and ends while the relay side is
// still sending the request's body: the sends to it then fail, and the whole
// reply must still reach the relay side before the tunnel ends.
TEST_F(RelayClientTest, TunnelPassesTheWholeReplyOfAnAPIThatEndedFirst) {
    const int serverControl = switchOn();
    ASSERT_GT(serverControl, 0);
    // A relay side that takes little at a time, so the reply is still being passed on when the sends fail.
    int slowPort = 0;
    const int slowTunnel = listenOnLoopback(slowPort, -1, 1024);
    sockets.sendBytes(serverControl, packRelaySessionRequest(std::to_string(slowPort)));
    const int localEnd = acceptWithin(local);
    ASSERT_GT(localEnd, 0);
    const int remoteEnd = acceptWithin(slowTunnel);
    ASSERT_GT(remoteEnd, 0);

    sockets.sendBytes(remoteEnd, "POST /api HTTP/1.1\r\n\r\n");
    std::string bytes;
    ASSERT_TRUE(sockets.receiveBytes(localEnd, bytes));
    const std::string reply(65536, 'r');
    ASSERT_TRUE(sockets.sendBytes(localEnd, reply));
    sockets.closeSocket(localEnd);
    std::erase(opened, localEnd);
    // The rest of the body, for an API that is gone.
    sockets.sendBytes(remoteEnd, std::string(65536, 'b'));
    std::string relayed;
    while (sockets.receiveBytes(remoteEnd, bytes)) relayed += bytes;
    EXPECT_EQ(relayed.size(), reply.size());
    EXPECT_TRUE(relayed == reply) << "the relayed bytes differ from the reply";
    sockets.closeSocket(remoteEnd);
    std::erase(opened, remoteEnd);
    EXPECT_TRUE(waitFor([&] { return clientSockets.closeCounts().size() == 3; }, kWaitMs));
    expectClosedOnce();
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

// A server that neither takes nor refuses the connection (its queue is full,
// so its answers are dropped) must not hold up the caller of a switch-on; a
// switch-off then ends the waiting connect and its socket.
TEST_F(RelayClientTest, SwitchOnReturnsWhileTheServerDropsTheConnect) {
    int fullPort = 0;
    const int full = listenOnLoopback(fullPort, 0);
    ASSERT_GT(full, 0);
    // One connection fills a queue of 0; the next ones wait unanswered.
    const int filler = sockets.createSocket();
    opened.push_back(filler);
    ASSERT_TRUE(sockets.connectSocket(filler, "127.0.0.1", fullPort));
    auto dropping = std::make_shared<RelayClient>(clientSockets, RelayEndpoints{"127.0.0.1", fullPort, localPort},
                                                  [](const std::string&) {});
    // Left running if it hangs: the case then fails instead of hanging too.
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread([dropping, returned] {
        dropping->startRelay();
        dropping->sendRelayHeartbeat();
        *returned = true;
    }).detach();
    EXPECT_TRUE(waitFor([&] { return returned->load(); }, kWaitMs)) << "startRelay waited for the connect";
    if (!returned->load()) return;
    dropping->stopRelay();
    // The control socket and its waker, each closed once, well before the connect's 15 s.
    EXPECT_TRUE(waitFor([&] { return clientSockets.closeCounts().size() == 2; }, kWaitMs));
    expectClosedOnce();
}

// A server that keeps the control connection but stops reading: the
// heartbeats' caller (the UI thread) never waits for it, and once the server
// reads again it finds whole heartbeats only.
TEST_F(RelayClientTest, HeartbeatsNeverWaitForAServerThatStopsReading) {
    int slowPort = 0;
    const int slow = listenOnLoopback(slowPort, -1, 1024);
    RelayClient unread(clientSockets, RelayEndpoints{"127.0.0.1", slowPort, localPort}, [](const std::string&) {});
    unread.startRelay();
    const int serverEnd = acceptWithin(slow);
    ASSERT_GT(serverEnd, 0);
    // More than the connection's buffers hold, had each been sent.
    constexpr int kBeats = 400000;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([&unread, done] {
        for (int i = 0; i < kBeats && !*done; ++i) unread.sendRelayHeartbeat();
        *done = true;
    }).detach();
    const bool returned = waitFor([&] { return done->load(); }, 4 * kWaitMs);
    // A caller stuck in a send comes free when the connection ends.
    *done = true;
    unread.stopRelay();
    EXPECT_TRUE(returned) << "a heartbeat waited for the server";
    std::string all, bytes;
    while (sockets.receiveBytes(serverEnd, bytes)) all += bytes;
    EXPECT_GT(all.size(), 0u);
    EXPECT_EQ(all.size() % 3, 0u);
    EXPECT_EQ(all.find_first_not_of('\x01'), std::string::npos);
}

}  // namespace
