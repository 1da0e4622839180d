// The local HTTP server's transport: a listening socket; one thread that
// accepts, reads each request until its headers end, and finishes each reply
// and close (http_closing.h), waiting on all those connections at once; and a
// bounded set of worker threads that each have one request parsed and routed
// to the request callback (processRequest, http_connection.h).
#pragma once

#include <memory>
#include <string>

#include "api/http_connection.h"

class SocketObject;

// Listens on port of every interface until the process ends; 1 when listening, 0 on any failure.
// Each request is parsed with webRoot and handed to callback in a worker thread.
int startHttpServer(int port, HttpRequestCallback callback, const std::string& webRoot = "");

struct HttpServerLimits {
    // A connection that brings no request for this long is closed.
    int idleTimeoutMs = 30000;
    // A request whose headers have begun but not ended is answered as it
    // stands once this long has passed since its first bytes.
    int partialRequestMs = 2000;
    // A reply that the peer has not taken after this long is given up: the
    // connection is reset.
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

    // Port 0 takes a port the system chooses (see port()). Listening when it
    // returns true. Every request is parsed with webRoot, then handed to
    // callback, which may close the socket; the server finishes the reply and
    // closes the connection afterwards.
    bool start(int port, const std::string& address, HttpRequestCallback callback,
               const std::string& webRoot = "");
    // Ends the accept thread, closing the silent connections, then ends the
    // workers once every request handed to them has been served.
    void stop();
    int port() const;

    struct State;

private:
    std::shared_ptr<State> state;
};
