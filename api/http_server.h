// The local HTTP server's transport: a listening socket, one thread that
// accepts, waits on every connection still silent and reads each first
// receive, and a bounded set of worker threads that each hand one received
// request to the request callback.
#pragma once

#include <memory>
#include <functional>
#include <string>

#include "api/arg_block.h"

class HttpConnection;
class SocketObject;

// Runs in a worker thread with the connection's first receive {connSocket,
// requestData, requestLength}. The socket is the callback's from then on: it
// answers and closes it, as an HttpConnection's release does.
using HttpRequestCallback = std::function<void(ArgBlock& block)>;

// Web root handed to every parse; written by startHttpServer before its accept thread starts.
extern std::string httpWebRoot;

// Listens on port of every interface until the process ends; 1 when listening, 0 on any failure.
int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot = "");

// Fills a new connection from one received chunk: the header text up to the
// first blank line, the body after it.
void parseRequestBlock(ArgBlock& block, HttpConnection& connection);

struct HttpServerLimits {
    // A connection that brings no request for this long is closed. (A reply
    // that the peer stops reading is bounded by the socket object's send wait.)
    int idleTimeoutMs = 30000;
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
