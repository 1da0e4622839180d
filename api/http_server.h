// The local HTTP server's transport: a listening socket, an accept thread, and
// one thread per connection that hands each received chunk (one request) to
// the request callback.
#pragma once

#include <memory>
#include <functional>
#include <string>

#include "api/arg_block.h"

class HttpConnection;
class SocketObject;

// Runs in the connection's thread with the chunk {connSocket, requestData,
// requestLength}. It answers through an HttpConnection, whose release closes
// the socket; a callback that leaves it open gets the next chunk.
using HttpRequestCallback = std::function<void(ArgBlock& block)>;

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
    // Connections beyond this many are closed at once.
    int maxConnectionThreads = 256;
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
    // Ends the accept thread, then waits for the connection threads, which end
    // once their peers are done or the idle timeout passes.
    void stop();
    int port() const;

    struct State;

private:
    std::shared_ptr<State> state;
};

// Called by a connection's release: the thread serving socket must not touch it again.
void connectionClosed(int socket);
