// The listener and the socket object on real loopback sockets. The same cases
// run natively and, in the Windows build, on Winsock under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/http_connection.h"
#include "api/http_server.h"
#include "api/socket_object.h"

namespace {

// Given to setTimeouts on the test's own sockets, so a reply that never comes ends the wait and
// fails an expectation instead of hanging the run.
constexpr int kClientTimeoutMs = 10000;

// Counts the closes the server makes, so a test sees which sockets it let go.
class CountingSockets : public SocketObject {
public:
    // Counted before the base call, so a test that sees the number rise knows that the close has
    // begun, not that it has finished.
    bool closeSocket(int socket) override {
        ++closes;
        return SocketObject::closeSocket(socket);
    }
    // Atomic because connection threads add to it while the test thread polls it.
    std::atomic<int> closes{0};
};

// Polls until done() holds; false after about timeoutMs.
template <class Done>
bool waitFor(Done done, int timeoutMs = 20000) {
    // Time is counted in sleeps, not by a clock: 20000 / 10 gives 2000 checks, and a slow done()
    // lengthens the real wait.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the final sleep, and the only one when timeoutMs is 0.
    return done();
}

// The server works through serverSockets and the test's clients through client, so closes counts
// the server's side only. Server threads reach the fixture through the captured this, so the
// server has to be stopped before the fixture goes away.
class LoopbackServer : public ::testing::Test {
protected:
    // Closing the clients first gives connection threads that still wait for a request the end of
    // their peer before stop() is called. The server pointer is null in a test that never calls
    // startServer.
    void TearDown() override {
        for (int s : openClients) client.closeSocket(s);
        if (server) server->stop();
    }

    // Port 0 lets the system pick a free port, so port() is meaningful only after start(). A
    // failed ASSERT leaves this helper but not the test that called it.
    void startServer(HttpServerLimits limits = {}) {
        server = std::make_unique<HttpServer>(serverSockets, limits);
        ASSERT_TRUE(server->start(0, "127.0.0.1", [this](ArgBlock& block) { handle(block); }));
        ASSERT_GT(server->port(), 0);
    }

    // "reply" answers the API's fixed text; any other path is echoed with the body.
    void handle(ArgBlock& block) {
        ++calls;
        HttpConnection connection(serverSockets);
        parseRequestBlock(block, connection);
        // The path comes without its leading slash: "GET /reply" is "reply" here.
        if (connection.getPath() == "reply") {
            connection.writeText("1|调用成功");
        } else {
            connection.writeText(connection.getPath() + "|" + connection.getBodyText());
        }
    }

    // Uses EXPECT because gtest's ASSERT cannot stand in a function that returns a value. The
    // socket is entered in openClients for TearDown, so a test that closes it itself must also
    // remove it there, or the same number would be closed twice.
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
        // The loop ends at the first false from receiveBytes, so a reply that breaks off is
        // returned as far as it came.
        std::string all, chunk;
        while (client.receiveBytes(s, chunk)) all += chunk;
        return all;
    }

    // Relies on the server closing the connection after its reply, since readAll returns only
    // then. The client's end stays open until TearDown.
    std::string exchange(const std::string& request) {
        int s = connectClient();
        client.sendBytes(s, request);
        return readAll(s);
    }

    // Cuts at the first blank line, so later ones stay in the body. A reply without a blank line,
    // such as the empty one from a refused connection, gives "".
    static std::string bodyOf(const std::string& response) {
        std::size_t end = response.find("\r\n\r\n");
        return end == std::string::npos ? "" : response.substr(end + 4);
    }

    CountingSockets serverSockets;
    SocketObject client;
    std::unique_ptr<HttpServer> server;
    std::atomic<int> calls{0};
    std::vector<int> openClients;
};

TEST_F(LoopbackServer, AnswersARequest) {
    startServer();
    // The whole reply is compared, header order included. The body is "1|" plus two bytes for each
    // of the four characters in handle's text: 2 + 8 = 10, the Content-Length.
    EXPECT_EQ(exchange("GET /reply HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Powered-By: NV/1.0\r\n"
              "Server: LTweb/1.0 (Windows)\r\nContent-Length: 10\r\n\r\n1|\xb5\xf7\xd3\xc3\xb3\xc9\xb9\xa6");
    // The body holds a blank line of its own, which must not be taken for a second end of the
    // headers.
    EXPECT_EQ(bodyOf(exchange("POST /echo HTTP/1.1\r\n\r\na\r\n\r\nb")), "echo|a\r\n\r\nb");
}

TEST_F(LoopbackServer, EachConnectionHasItsOwnThread) {
    startServer();
    // Connected but silent, so it occupies its thread while the next request is made. A server
    // that took connections in turn would leave that request unanswered.
    int waiting = connectClient();
    // The first connection's thread is still waiting for its request.
    EXPECT_EQ(bodyOf(exchange("GET /second HTTP/1.1\r\n\r\n")), "second|");
    client.sendBytes(waiting, "GET /first HTTP/1.1\r\n\r\n");
    EXPECT_EQ(bodyOf(readAll(waiting)), "first|");
}

TEST_F(LoopbackServer, OnlyTheFirstReceiveIsARequest) {
    startServer();
    // These 22 bytes share the first receive with the body, so with a limit of 8192 at most 8170
    // of the 10000 bytes can be echoed.
    const std::string head = "POST /big HTTP/1.1\r\n\r\n";
    std::string reply = bodyOf(exchange(head + std::string(10000, 'x')));
    // The rest of the body must not be handled as a second request.
    EXPECT_EQ(calls, 1);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply.substr(0, 4), "big|");
    // An upper bound, not an equality, because TCP may hand over less than the limit in the first
    // receive.
    EXPECT_LE(reply.size() - 4, SocketObject::kReceiveLimit - head.size());
}

TEST_F(LoopbackServer, PeerThatSendsNothingIsClosedByItsThread) {
    startServer();
    int s = connectClient();
    client.closeSocket(s);
    // The socket is closed already; TearDown must not close its number again.
    openClients.clear();
    EXPECT_TRUE(waitFor([&] { return serverSockets.closes == 1; }));
    // A connection that ends without data never reaches the handler.
    EXPECT_EQ(calls, 0);
}

TEST_F(LoopbackServer, PortInUseFailsToStart) {
    int blocker = client.createSocket();
    // Entered at once, so the socket is closed even when an ASSERT below leaves the test.
    openClients.push_back(blocker);
    ASSERT_TRUE(client.bindSocket(blocker, 0, "127.0.0.1"));
    ASSERT_TRUE(client.listenSocket(blocker));
    int port = 0;
    ASSERT_TRUE(client.getLocalAddress(blocker, nullptr, &port));

    HttpServer second(serverSockets);
    EXPECT_FALSE(second.start(port, "127.0.0.1", [](ArgBlock&) {}));
#ifndef _WIN32
    // Linux refuses every interface when one holds the port, so this never
    // listens beyond loopback. Windows may let a wildcard bind share it.
    SocketObject* saved = sharedSocketObject;
    // The global pointer names the fixture's sockets for this one call. The check is an EXPECT so
    // that the old pointer is put back even when it fails.
    sharedSocketObject = &serverSockets;
    EXPECT_EQ(startHttpServer(port, [](ArgBlock&) {}), 0);
    sharedSocketObject = saved;
#endif
}

TEST_F(LoopbackServer, ConnectionsBeyondTheThreadLimitAreClosedAtOnce) {
    HttpServerLimits limits;
    limits.idleTimeoutMs = 600000;  // nothing here may end by the idle timeout
    startServer(limits);
    // Each silent connection keeps a thread, so 44 more than the limit means exactly 44 that find
    // none.
    const int flood = limits.maxConnectionThreads + 44;
    std::vector<int> idle;
    for (int i = 0; i < flood; ++i) idle.push_back(connectClient());
    // Every connection is accepted once 44 have been closed.
    ASSERT_TRUE(waitFor([&] { return serverSockets.closes == 44; }));
    // Does not assume which connections were refused: a refused one yields an empty body and is
    // not counted.
    int answered = 0;
    for (int s : idle) {
        client.sendBytes(s, "GET /reply HTTP/1.1\r\n\r\n");
        if (bodyOf(readAll(s)) == "1|调用成功") ++answered;
    }
    EXPECT_EQ(answered, limits.maxConnectionThreads);
}

TEST_F(LoopbackServer, IdleFloodDoesNotStopANewRequest) {
    HttpServerLimits limits;
    limits.idleTimeoutMs = 500;
    startServer(limits);
    const int flood = limits.maxConnectionThreads + 44;
    // The client ends stay open, so the closes counted below are the server's own decision.
    for (int i = 0; i < flood; ++i) connectClient();
    // The server lets every idle connection go: 44 at once, the rest after the timeout.
    ASSERT_TRUE(waitFor([&] { return serverSockets.closes == flood; }));
    // Neither the refused nor the timed-out connections ran the handler.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bodyOf(exchange("GET /reply HTTP/1.1\r\n\r\n")), "1|调用成功");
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
    // Connecting before accepting works on one thread because the system completes the handshake
    // for a listening socket.
    ASSERT_TRUE(sockets.connectSocket(sender, "127.0.0.1", port));
    int receiver = sockets.acceptClient(listener);
    ASSERT_GT(receiver, 0);
    sockets.setTimeouts(receiver, kClientTimeoutMs);
    ASSERT_TRUE(sockets.sendBytes(sender, std::string(10000, 'q')));
    // Bytes already sent are still delivered after the close, and the end of the stream follows
    // them.
    sockets.closeSocket(sender);

    std::string first, second, third;
    ASSERT_TRUE(sockets.receiveBytes(receiver, first));
    // The 10000 bytes arrive as 8192 and then 1808.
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

TEST(SocketObject, FailuresAreValues) {
    SocketObject sockets;
    EXPECT_EQ(sockets.startupResult, 0);
    int s = sockets.createSocket();
    ASSERT_GT(s, 0);
    // An empty send succeeds even on an unconnected socket.
    EXPECT_TRUE(sockets.sendBytes(s, ""));
    EXPECT_FALSE(sockets.connectSocket(s, "localhost", 80));  // names are never looked up
    EXPECT_FALSE(sockets.bindSocket(s, 0, "localhost"));
    EXPECT_EQ(sockets.acceptClient(s), 0);  // not listening: 0, not -1
    // Outputs start with junk values here and below, so the checks prove that a failed call clears
    // them.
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
    // Without a second argument, setBlocking turns blocking off; passing true turns it on again.
    ASSERT_TRUE(sockets.setBlocking(b));
    std::string bytes;
    EXPECT_FALSE(sockets.receiveBytes(b, bytes));  // nothing waiting, and no hang
    ASSERT_TRUE(sockets.setBlocking(b, true));
    // Back in blocking mode the receive may wait for "hi" to arrive, and this limits that wait.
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
    // Bound but not yet listening, the port is reserved and refuses connections. The same port can
    // then serve both cases, the refused one first because listening is not undone.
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
        // A non-blocking connect can return before its outcome is known, so connectSocket has to
        // find the outcome out itself.
        ASSERT_TRUE(sockets.setBlocking(s));
        EXPECT_EQ(sockets.connectSocket(s, "127.0.0.1", port), c.listening) << c.name;
        sockets.closeSocket(s);
    }
    sockets.closeSocket(listener);
}
#endif

}  // namespace
