// The local HTTP server's transport: a listening socket; one thread that
// accepts, reads each request until its headers end, and finishes each reply
// and close (http_closing.h), waiting on all those connections at once; and a
// bounded set of worker threads that each hand one request to the request
// callback.
#pragma once

#include <memory>
#include <functional>
#include <string>

#include "api/arg_block.h"

class HttpConnection;
class SocketObject;

// Runs in a worker thread with the connection's request {connSocket,
// requestData, requestLength}: the bytes up to the blank line that ends the
// headers, and what came with them. It answers through replies, as an
// HttpConnection made on it does, and may close the socket there; the server
// finishes the reply and closes the connection afterwards.
using HttpRequestCallback = std::function<void(ArgBlock& block, SocketObject& replies)>;

// Web root handed to every parse; written by startHttpServer before its accept thread starts.
extern std::string httpWebRoot;

// Listens on port of every interface until the process ends; 1 when listening, 0 on any failure.
int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot = "");

// Fills a new connection from one received chunk: the header text up to the
// first blank line, the body after it.
void parseRequestBlock(ArgBlock& block, HttpConnection& connection);

struct HttpServerLimits {
    // A connection that brings no request for this long is closed.
    int idleTimeoutMs = 30000;
    // A request whose headers have begun but not ended is answered as it
    // stands once this long has passed since its first bytes.
    int partialRequestMs = 2000;
    // A reply that the peer has not taken after this long is given up.
    int replyTimeoutMs = 30000;
    // After the reply, what the peer still sends is read and dropped for at
    // most this long before the close.
    int lingerMs = 2000;
    // Replies going out or waiting for the peer's close at once; a new one
    // closes the oldest.
    int maxClosingConnections = 1024;
    // Silent connections cost no thread; when this many wait, a new one
    // closes the one that has been silent longest.
    int maxWaitingConnections = 1024;
    // Requests served at once: worker threads, started as requests need them
    // and kept until the server stops.
    int maxConnectionThreads = 256;
    // Requests that wait for a free thread; one more is closed unanswered.
    int maxQueuedRequests = 1024;
};

class HttpServer {
public:
    explicit HttpServer(SocketObject& sockets, HttpServerLimits limits = {});
    // Stops the server.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Port 0 takes a port the system chooses (see port()). Listening when it returns true.
    bool start(int port, const std::string& address, HttpRequestCallback callback);
    // Ends the accept thread, closing the silent connections, then ends the
    // workers once every request handed to them has been served.
    void stop();
    int port() const;

    struct State;

private:
    std::shared_ptr<State> state;
};
