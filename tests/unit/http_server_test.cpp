// The listener and the socket object on real loopback sockets. The same cases
// run natively and, in the Windows build, on Winsock under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/http_closing.h"
#include "api/http_connection.h"
#include "api/http_server.h"
#include "api/socket_object.h"
#include "tests/support/http_test_support.h"
#include "tests/support/wait_for.h"

namespace {

constexpr int kClientTimeoutMs = 10000;

// Counts the closes the server makes, so a test sees which sockets it let
// go, and its receives that brought bytes, so a test knows a piece was read.
class CountingSockets : public SocketObject {
public:
    using SocketObject::SocketObject;
    bool closeSocket(int socket) override {
        ++closes;
        return SocketObject::closeSocket(socket);
    }
    Received receiveAvailable(int socket, std::string& bytes, int limit = kReceiveLimit) override {
        Received got = SocketObject::receiveAvailable(socket, bytes, limit);
        if (got == Received::data) ++receives;
        return got;
    }
    std::atomic<int> closes{0};
    std::atomic<int> receives{0};
};

// Sockets answer within milliseconds: poll often.
template <class Done>
bool waitFor(Done done) {
    return ::waitFor(done, 20000, 10);
}

class LoopbackServer : public ::testing::Test {
protected:
    void TearDown() override {
        for (int s : openClients) client.closeSocket(s);
        if (server) server->stop();
    }

    void startServer(HttpServerLimits limits = {}, HttpRequestCallback callback = {}) {
        if (!callback) callback = [this](HttpConnection& connection) { handle(connection); };
        server = std::make_unique<HttpServer>(serverSockets, limits);
        ASSERT_TRUE(server->start(0, "127.0.0.1", std::move(callback)));
        ASSERT_GT(server->port(), 0);
    }

    // "reply" answers the API's fixed text, "huge" more than loopback buffers
    // hold; any other path is echoed with the body.
    void handle(HttpConnection& connection) {
        ++calls;
        if (connection.getPath() == "reply") {
            connection.writeText("1|调用成功");
        } else if (connection.getPath() == "huge") {
            connection.writeText(std::string(kHugeBytes, 'h'));
        } else {
            connection.writeText(connection.getPath() + "|" + connection.getBodyText());
        }
    }

    int connectClient() {
        int s = client.createSocket();
        EXPECT_GT(s, 0);
        client.setTimeouts(s, kClientTimeoutMs);
        EXPECT_TRUE(client.connectSocket(s, "127.0.0.1", server->port()));
        openClients.push_back(s);
        return s;
    }

    // Everything the server sends until it closes.
    std::string readAll(int s) {
        std::string all, chunk;
        while (client.receiveBytes(s, chunk)) all += chunk;
        return all;
    }

    // Between the cases of a table: no client, no server, nothing counted.
    void restart() {
        for (int s : openClients) client.closeSocket(s);
        openClients.clear();
        server.reset();
        serverSockets.closes = 0;
        serverSockets.receives = 0;
        calls = 0;
    }

    std::string exchange(const std::string& request) {
        int s = connectClient();
        client.sendBytes(s, request);
        return readAll(s);
    }

    static std::string bodyOf(const std::string& response) {
        std::size_t end = response.find("\r\n\r\n");
        return end == std::string::npos ? "" : response.substr(end + 4);
    }

    static constexpr std::size_t kHugeBytes = 16 << 20;
    CountingSockets serverSockets;
    SocketObject client;
    std::unique_ptr<HttpServer> server;
    std::atomic<int> calls{0};
    std::vector<int> openClients;
};

TEST_F(LoopbackServer, AnswersARequest) {
    startServer();
    EXPECT_EQ(exchange("GET /reply HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Powered-By: NV/1.0\r\n"
              "Server: LTweb/1.0 (Windows)\r\nContent-Length: 10\r\n\r\n1|\xb5\xf7\xd3\xc3\xb3\xc9\xb9\xa6");
    EXPECT_EQ(bodyOf(exchange("POST /echo HTTP/1.1\r\n\r\na\r\n\r\nb")), "echo|a\r\n\r\nb");
}

TEST_F(LoopbackServer, RequestPathsAreLookedUpUnderTheServersWebRoot) {
    ScratchFolder scratch;
    scratch.write("page.txt", "under the root");
    server = std::make_unique<HttpServer>(serverSockets);
    auto serveFile = [](HttpConnection& connection) { connection.sendFile(connection.getPath()); };
    ASSERT_TRUE(server->start(0, "127.0.0.1", serveFile, scratch.path));
    EXPECT_EQ(bodyOf(exchange("GET /page.txt HTTP/1.1\r\n\r\n")), "under the root");
}

TEST_F(LoopbackServer, ASilentConnectionDoesNotHoldUpTheNext) {
    startServer();
    int waiting = connectClient();
    // The first connection is still waiting for its request.
    EXPECT_EQ(bodyOf(exchange("GET /second HTTP/1.1\r\n\r\n")), "second|");
    client.sendBytes(waiting, "GET /first HTTP/1.1\r\n\r\n");
    EXPECT_EQ(bodyOf(readAll(waiting)), "first|");
}

TEST_F(LoopbackServer, OnlyTheFirstReceiveIsARequest) {
    startServer();
    const std::string head = "POST /big HTTP/1.1\r\n\r\n";
    std::string reply = bodyOf(exchange(head + std::string(10000, 'x')));
    EXPECT_EQ(calls, 1);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply.substr(0, 4), "big|");
    EXPECT_LE(reply.size() - 4, SocketObject::kReceiveLimit - head.size());
}

TEST_F(LoopbackServer, PeerThatSendsNothingIsClosedByTheServer) {
    startServer();
    int s = connectClient();
    client.closeSocket(s);
    openClients.clear();
    EXPECT_TRUE(waitFor([&] { return serverSockets.closes == 1; }));
    EXPECT_EQ(calls, 0);
}

TEST_F(LoopbackServer, PortInUseFailsToStart) {
    int blocker = client.createSocket();
    openClients.push_back(blocker);
    ASSERT_TRUE(client.bindSocket(blocker, 0, "127.0.0.1"));
    ASSERT_TRUE(client.listenSocket(blocker));
    int port = 0;
    ASSERT_TRUE(client.getLocalAddress(blocker, nullptr, &port));

    HttpServer second(serverSockets);
    EXPECT_FALSE(second.start(port, "127.0.0.1", [](HttpConnection&) {}));
#ifndef _WIN32
    // Linux refuses every interface when one holds the port, so this never
    // listens beyond loopback. Windows may let a wildcard bind share it.
    SocketObject* saved = sharedSocketObject;
    sharedSocketObject = &serverSockets;
    EXPECT_EQ(startHttpServer(port, [](HttpConnection&) {}), 0);
    sharedSocketObject = saved;
#endif
}

TEST_F(LoopbackServer, BeyondTheWaitingLimitTheLongestSilentIsClosed) {
    HttpServerLimits limits;
    limits.idleTimeoutMs = 600000;  // nothing here may end by the idle timeout
    limits.maxWaitingConnections = 256;
    startServer(limits);
    const int flood = limits.maxWaitingConnections + 44;
    std::vector<int> idle;
    for (int i = 0; i < flood; ++i) idle.push_back(connectClient());
    // Every connection is accepted once 44 have been closed.
    ASSERT_TRUE(waitFor([&] { return serverSockets.closes == 44; }));
    int answered = 0;
    for (int i = 0; i < flood; ++i) {
        client.sendBytes(idle[i], "GET /reply HTTP/1.1\r\n\r\n");
        const bool served = bodyOf(readAll(idle[i])) == "1|调用成功";
        if (served) ++answered;
        // The first 44 were the ones silent longest when the room ran out.
        EXPECT_EQ(served, i >= 44) << "connection " << i;
    }
    EXPECT_EQ(answered, limits.maxWaitingConnections);
}

// The flood is still open while the new request is asked: silent connections
// must cost the server neither its threads nor its room for new ones.
TEST_F(LoopbackServer, IdleFloodDoesNotStopANewRequest) {
    const struct {
        const char* name;
        int maxWaiting;
        int flood;
    } cases[] = {
        {"more silent connections than threads", 1024, HttpServerLimits{}.maxConnectionThreads + 44},
        {"more silent connections than room", 64, 108},
    };
    for (const auto& c : cases) {
        HttpServerLimits limits;
        limits.idleTimeoutMs = 600000;  // the flood stays open throughout
        limits.maxWaitingConnections = c.maxWaiting;
        startServer(limits);
        std::vector<int> flood;
        for (int i = 0; i < c.flood; ++i) flood.push_back(connectClient());
        const int closedForRoom = std::max(0, c.flood - c.maxWaiting);
        ASSERT_TRUE(waitFor([&] { return serverSockets.closes == closedForRoom; })) << c.name;

        EXPECT_EQ(bodyOf(exchange("GET /reply HTTP/1.1\r\n\r\n")), "1|调用成功") << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        // The newest of the flood was never let go, so it is still served.
        client.sendBytes(flood.back(), "GET /last HTTP/1.1\r\n\r\n");
        EXPECT_EQ(bodyOf(readAll(flood.back())), "last|") << c.name;

        restart();
    }
}

TEST_F(LoopbackServer, ASilentConnectionIsClosedAfterTheIdleTimeout) {
    HttpServerLimits limits;
    limits.idleTimeoutMs = 300;
    startServer(limits);
    std::vector<int> silent;
    for (int i = 0; i < 5; ++i) silent.push_back(connectClient());
    ASSERT_TRUE(waitFor([&] { return serverSockets.closes == 5; }));
    EXPECT_EQ(calls, 0);
    for (int s : silent) EXPECT_EQ(readAll(s), "");
    EXPECT_EQ(bodyOf(exchange("GET /reply HTTP/1.1\r\n\r\n")), "1|调用成功");
}

// A peer that asks for more than the buffers hold and never reads costs the
// server a socket, not a worker: with one worker, a new request is answered
// while such peers are still held. Their replies are given up in the end.
TEST_F(LoopbackServer, PeersThatDoNotReadHoldNoWorker) {
    const struct {
        const char* name;
        int replyTimeoutMs;
    } cases[] = {{"held", 600000}, {"given up", 300}};
    for (const auto& c : cases) {
        HttpServerLimits limits;
        limits.maxConnectionThreads = 1;
        limits.replyTimeoutMs = c.replyTimeoutMs;
        startServer(limits);
        constexpr int kStalled = 4;
        for (int i = 0; i < kStalled; ++i) client.sendBytes(connectClient(), "GET /huge HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(waitFor([&] { return calls == kStalled; })) << c.name;
        if (c.replyTimeoutMs > 60000) {
            EXPECT_EQ(bodyOf(exchange("GET /reply HTTP/1.1\r\n\r\n")), "1|调用成功") << c.name;
            // The one close is the new request's own.
            EXPECT_EQ(serverSockets.closes, 1) << c.name << ": a stalled peer was let go first";
        } else {
            EXPECT_TRUE(waitFor([&] { return serverSockets.closes == kStalled; })) << c.name;
            EXPECT_EQ(bodyOf(exchange("GET /reply HTTP/1.1\r\n\r\n")), "1|调用成功") << c.name;
        }
        restart();
    }
}

// A request may come in pieces, as a relay passes them on; it is answered
// once its headers have ended, or as it stands after a short wait.
TEST_F(LoopbackServer, ARequestInPiecesIsReadUntilItsHeadersEnd) {
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        bool endSending;
        std::string body;
    } cases[] = {
        {"request line cut", {"GET /rep", "ly HTTP/1.1\r\n\r\n"}, false, "1|调用成功"},
        {"header cut", {"POST /echo HTTP/1.1\r\nHo", "st: x\r\n", "\r\nbody"}, false, "echo|body"},
        {"headers never end", {"GET /reply HTTP/1.1\r\n"}, false, "1|调用成功"},
        {"peer stops sending part way", {"GET /reply HTTP/1.1\r\n"}, true, "1|调用成功"},
        {"bare line feeds", {"GET /reply HTTP/1.0\n\n"}, false, "1|调用成功"},
    };
    HttpServerLimits limits;
    limits.partialRequestMs = 300;
    startServer(limits);
    for (const auto& c : cases) {
        const int s = connectClient();
        for (const std::string& piece : c.pieces) {
            const int before = serverSockets.receives;
            client.sendBytes(s, piece);
            // Each piece is a receive of its own at the server.
            ASSERT_TRUE(waitFor([&] { return serverSockets.receives > before; })) << c.name;
        }
        if (c.endSending) client.shutdownSending(s);
        EXPECT_EQ(bodyOf(readAll(s)), c.body) << c.name;
    }
    EXPECT_EQ(calls, 5);
}

TEST_F(LoopbackServer, MoreThanTheLimitWithoutABlankLineIsAnsweredAtTheLimit) {
    startServer();
    const int s = connectClient();
    const std::string head = "GET /echo?" + std::string(6000, 'a');
    client.sendBytes(s, head);
    ASSERT_TRUE(waitFor([&] { return serverSockets.receives == 1; }));
    client.sendBytes(s, std::string(6000, 'b'));
    // The 8,192 bytes are handed on whole; the echo path is what stands before "?".
    EXPECT_EQ(bodyOf(readAll(s)), "echo|");
    EXPECT_EQ(calls, 1);
}

// The server reads what the peer still sends after the reply before it
// closes, so a client sending a body larger than the buffers hold gets
// neither a reset nor a lost reply.
TEST_F(LoopbackServer, ClosesWithoutResettingAPeerThatIsStillSending) {
    startServer();
    const int sending = connectClient();
    const std::string body(16 << 20, 'b');
    // The reply comes after the first receive, while most of the body is still on its way.
    EXPECT_TRUE(client.sendBytes(sending, "POST /reply HTTP/1.1\r\nContent-Length: 16777216\r\n\r\n" + body));
    EXPECT_EQ(bodyOf(readAll(sending)), "1|调用成功");
    EXPECT_EQ(calls, 1);
}

// A peer whose request announces a body that never comes is closed after
// the moment the server waits for it; one that announces none, at once.
TEST_F(LoopbackServer, APeerThatAnnouncesMoreIsWaitedForAMomentOnly) {
    HttpServerLimits limits;
    limits.lingerMs = 300;
    startServer(limits);
    for (const char* request : {"POST /reply HTTP/1.1\r\nContent-Length: 100\r\n\r\n", "GET /reply HTTP/1.1\r\n\r\n"}) {
        const int staying = connectClient();
        client.sendBytes(staying, request);
        // Read to the server's end; the client itself never closes.
        EXPECT_EQ(bodyOf(readAll(staying)), "1|调用成功") << request;
    }
    EXPECT_TRUE(waitFor([&] { return serverSockets.closes == 2; }));
}

TEST(RequestMaySendMore, Cases) {
    const struct {
        std::string request;
        bool more;
    } cases[] = {
        {"GET /api HTTP/1.1\r\nHost: x\r\n\r\n", false},
        {"POST /api HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false},
        {"POST /api HTTP/1.1\r\ncontent-length:  4\r\n\r\nabc", true},
        {"POST /api HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"GET /api?method=getMnqList HTTP/1.1\r\nHost:", true},
        {"GET /api HTTP/1.1\r\nX-Content-Length: 9\r\n\r\n", false},
        {"GET /api HTTP/1.1\r\n\r\n" + std::string(8192, 'p'), true},
    };
    for (const auto& c : cases) EXPECT_EQ(requestMaySendMore(c.request), c.more) << c.request;
}

// Holds every callback until opened, and records how many were inside at once.
class Gate {
public:
    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        most = std::max(most, ++inside);
        opened.wait(lock, [this] { return open; });
        --inside;
    }
    void openAll() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    int insideNow() {
        std::lock_guard<std::mutex> lock(mutex);
        return inside;
    }
    int mostAtOnce() {
        std::lock_guard<std::mutex> lock(mutex);
        return most;
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int inside = 0;
    int most = 0;
};

TEST_F(LoopbackServer, RequestsBeyondTheThreadLimitWaitInABoundedQueue) {
    HttpServerLimits limits;
    limits.maxConnectionThreads = 3;
    limits.maxQueuedRequests = 2;
    Gate gate;
    startServer(limits, [&](HttpConnection& connection) {
        gate.pass();
        handle(connection);
    });
    std::vector<int> requests;
    for (int i = 0; i < 6; ++i) requests.push_back(connectClient());
    for (int i = 0; i < 6; ++i) client.sendBytes(requests[i], "GET /n" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
    // Three are served, two wait for a thread, and one finds no room. Which
    // one depends on the order the requests arrive in, not the order sent.
    ASSERT_TRUE(waitFor([&] { return gate.insideNow() == 3 && serverSockets.closes == 1; }));
    gate.openAll();
    int answered = 0, refused = 0;
    for (int i = 0; i < 6; ++i) {
        const std::string reply = readAll(requests[i]);
        if (reply.empty()) {
            ++refused;
        } else {
            EXPECT_EQ(bodyOf(reply), "n" + std::to_string(i) + "|") << i;
            ++answered;
        }
    }
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(gate.mostAtOnce(), 3);
}

TEST(SocketObject, ReceivesAtMost8192BytesPerCall) {
    SocketObject sockets;
    int listener = sockets.createSocket();
    ASSERT_GT(listener, 0);
    ASSERT_TRUE(sockets.bindSocket(listener, 0, "127.0.0.1"));
    ASSERT_TRUE(sockets.listenSocket(listener));
    std::string address;
    int port = 0;
    ASSERT_TRUE(sockets.getLocalAddress(listener, &address, &port));
    EXPECT_EQ(address, "127.0.0.1");
    ASSERT_GT(port, 0);

    int sender = sockets.createSocket();
    ASSERT_TRUE(sockets.connectSocket(sender, "127.0.0.1", port));
    int receiver = sockets.acceptClient(listener);
    ASSERT_GT(receiver, 0);
    sockets.setTimeouts(receiver, kClientTimeoutMs);
    ASSERT_TRUE(sockets.sendBytes(sender, std::string(10000, 'q')));
    sockets.closeSocket(sender);

    std::string first, second, third;
    ASSERT_TRUE(sockets.receiveBytes(receiver, first));
    EXPECT_EQ(first.size(), 8192u);
    ASSERT_TRUE(sockets.receiveBytes(receiver, second));
    EXPECT_EQ(first.size() + second.size(), 10000u);
    // The peer has closed: false and an empty block.
    third = "stale";
    EXPECT_FALSE(sockets.receiveBytes(receiver, third));
    EXPECT_EQ(third, "");
    sockets.closeSocket(receiver);
    sockets.closeSocket(listener);
}

TEST(SocketObject, WaitReadableNamesTheSocketsWithDataOrAClose) {
    SocketObject sockets;
    int listener = sockets.createSocket();
    ASSERT_TRUE(sockets.bindSocket(listener, 0, "127.0.0.1"));
    ASSERT_TRUE(sockets.listenSocket(listener));
    int port = 0;
    ASSERT_TRUE(sockets.getLocalAddress(listener, nullptr, &port));
    // Three connections: one that sends, one that stays silent, one whose peer closes.
    int peers[3], ends[3];
    for (int i = 0; i < 3; ++i) {
        peers[i] = sockets.createSocket();
        ASSERT_TRUE(sockets.connectSocket(peers[i], "127.0.0.1", port));
        ends[i] = sockets.acceptClient(listener);
        ASSERT_GT(ends[i], 0);
    }
    const std::vector<int> watched = {listener, ends[0], ends[1], ends[2]};
    std::vector<int> ready = {99};
    EXPECT_TRUE(sockets.waitReadable(watched, 0, ready));
    EXPECT_TRUE(ready.empty());

    sockets.sendBytes(peers[0], "x");
    sockets.closeSocket(peers[2]);
    int late = sockets.createSocket();
    ASSERT_TRUE(sockets.connectSocket(late, "127.0.0.1", port));
    std::vector<int> expected = {listener, ends[0], ends[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(waitFor([&] {
        if (!sockets.waitReadable(watched, 1000, ready)) return false;
        std::sort(ready.begin(), ready.end());
        return ready == expected;
    }));
    EXPECT_FALSE(sockets.waitReadable({}, 0, ready));
    for (int s : {peers[0], peers[1], ends[0], ends[1], ends[2], late, listener}) sockets.closeSocket(s);
}

TEST(SocketObject, FailuresAreValues) {
    SocketObject sockets;
    EXPECT_EQ(sockets.startupResult, 0);
    int s = sockets.createSocket();
    ASSERT_GT(s, 0);
    EXPECT_TRUE(sockets.sendBytes(s, ""));
    EXPECT_FALSE(sockets.connectSocket(s, "localhost", 80));  // names are never looked up
    EXPECT_FALSE(sockets.bindSocket(s, 0, "localhost"));
    EXPECT_EQ(sockets.acceptClient(s), 0);  // not listening: 0, not -1
    std::string bytes = "x";
    EXPECT_FALSE(sockets.receiveBytes(s, bytes));
    EXPECT_EQ(bytes, "");
    std::string address = "x";
    int port = 1;
    EXPECT_FALSE(sockets.getPeerAddress(s, &address, &port));
    EXPECT_EQ(address, "");
    EXPECT_EQ(port, 0);
    EXPECT_TRUE(sockets.closeSocket(s));
}

// The accept thread reads each first receive itself, so an accepted socket
// must keep the listener's non-blocking mode on every platform.
TEST(SocketObject, ReceiveAvailableOnAnAcceptedSocketNeverWaits) {
    SocketObject sockets;
    int listener = sockets.createSocket();
    ASSERT_TRUE(sockets.bindSocket(listener, 0, "127.0.0.1"));
    ASSERT_TRUE(sockets.listenSocket(listener));
    ASSERT_TRUE(sockets.setBlocking(listener));
    int port = 0;
    ASSERT_TRUE(sockets.getLocalAddress(listener, nullptr, &port));
    int peer = sockets.createSocket();
    ASSERT_TRUE(sockets.connectSocket(peer, "127.0.0.1", port));
    int accepted = 0;
    ASSERT_TRUE(waitFor([&] { return (accepted = sockets.acceptClient(listener)) > 0; }));
    using Received = SocketObject::Received;
    std::string bytes = "stale";
    EXPECT_EQ(sockets.receiveAvailable(accepted, bytes), Received::nothingYet);
    EXPECT_EQ(bytes, "");
    sockets.sendBytes(peer, "hi");
    Received got = Received::nothingYet;
    ASSERT_TRUE(waitFor([&] { return (got = sockets.receiveAvailable(accepted, bytes)) != Received::nothingYet; }));
    EXPECT_EQ(got, Received::data);
    EXPECT_EQ(bytes, "hi");
    sockets.closeSocket(peer);
    ASSERT_TRUE(waitFor([&] { return (got = sockets.receiveAvailable(accepted, bytes)) != Received::nothingYet; }));
    EXPECT_EQ(got, Received::closed);
    EXPECT_EQ(bytes, "");
    sockets.closeSocket(accepted);
    sockets.closeSocket(listener);
}

TEST(SocketObject, NonBlockingReceiveReturnsAtOnce) {
    SocketObject sockets;
    int listener = sockets.createSocket();
    ASSERT_TRUE(sockets.bindSocket(listener, 0, "127.0.0.1"));
    ASSERT_TRUE(sockets.listenSocket(listener));
    int port = 0;
    ASSERT_TRUE(sockets.getLocalAddress(listener, nullptr, &port));
    int a = sockets.createSocket();
    ASSERT_TRUE(sockets.connectSocket(a, "127.0.0.1", port));
    int b = sockets.acceptClient(listener);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(sockets.setBlocking(b));
    std::string bytes;
    EXPECT_FALSE(sockets.receiveBytes(b, bytes));  // nothing waiting, and no hang
    ASSERT_TRUE(sockets.setBlocking(b, true));
    sockets.setTimeouts(b, kClientTimeoutMs);
    sockets.sendBytes(a, "hi");
    EXPECT_TRUE(sockets.receiveBytes(b, bytes));
    EXPECT_EQ(bytes, "hi");
    for (int s : {a, b, listener}) sockets.closeSocket(s);
}

#ifndef _WIN32
// Winsock tells a refused connect apart by itself; BSD sockets report it as
// writable, so the host build must not take that for a connection.
TEST(SocketObject, NonBlockingConnectTellsRefusedFromAccepted) {
    SocketObject sockets;
    int listener = sockets.createSocket();
    ASSERT_TRUE(sockets.bindSocket(listener, 0, "127.0.0.1"));
    int port = 0;
    ASSERT_TRUE(sockets.getLocalAddress(listener, nullptr, &port));
    const struct {
        const char* name;
        bool listening;
    } cases[] = {{"nobody listens", false}, {"listening", true}};
    for (const auto& c : cases) {
        if (c.listening) {
            ASSERT_TRUE(sockets.listenSocket(listener));
        }
        int s = sockets.createSocket();
        ASSERT_TRUE(sockets.setBlocking(s));
        EXPECT_EQ(sockets.connectSocket(s, "127.0.0.1", port), c.listening) << c.name;
        sockets.closeSocket(s);
    }
    sockets.closeSocket(listener);
}
#endif

}  // namespace
