// How the HTTP server ends a connection once its request has been answered.
// The request's connection answers through ReplySockets, which sends only as
// much as the socket takes at once; the accept thread's ClosingConnections
// sends the rest as the peer reads. A peer that does not read thus costs a
// socket, not a worker. Then the connection closes at once, unless the
// request announced more than came (a body still on its way, say): a close
// with bytes unread resets the connection, which can cost the peer the reply
// itself, so the server then stops sending, reads and drops what still comes
// for a moment, and closes. (Asking the socket whether bytes wait costs a
// Wine server call per request, which halved the requests served.)
#pragma once

#include <mutex>
#include <string>
// steady_clock; <chrono> itself holds a text that GBK cannot encode.
#include <thread>
#include <vector>

#include "api/socket_object.h"

class SocketWaker;

// The socket object a worker's HttpConnection answers through. One per
// worker thread, one request at a time.
class ReplySockets : public SocketObject {
public:
    explicit ReplySockets(SocketObject& sockets);

    void begin(int socket);
    // On the request's socket: sends what fits now and keeps the rest, in
    // order; false once the connection has failed. Other sockets as usual.
    bool sendBytes(int socket, const std::string& bytes) override;
    // The request's socket stays open for the server to finish; others close.
    bool closeSocket(int socket) override;

    struct Reply {
        int socket = 0;
        std::string unsent;
        bool failed = false;
        // The peer may still send: the close must wait for it.
        bool linger = false;
    };
    // The request's end; begin() must come before the next request.
    Reply finish();

private:
    SocketObject& sockets;
    Reply reply;
};

// The request as received announces bytes that have not come yet: a body
// longer than what came with the headers, one of unknown length, headers
// that did not end, or all that one request may hold.
bool requestMaySendMore(const std::string& request);

// What the worker does with a finished reply: closes it when it went out
// whole and the peer is not to send more, otherwise leaves it to the closing
// connections. True when it was closed (or had failed).
bool closeFinishedReply(SocketObject& sockets, ReplySockets::Reply& reply);

struct ClosingLimits {
    // A reply still going out after this long is given up with a reset.
    int replyTimeoutMs;
    // How long the peer may go on sending after the reply before the close.
    int lingerMs;
    // Connections finishing at once; beyond, the oldest is closed (reset
    // when its reply is still going out).
    int room;
};

class ClosingConnections {
public:
    ClosingConnections(SocketObject& sockets, ClosingLimits limits) : sockets(sockets), limits(limits) {}
    ~ClosingConnections() { closeAll(); }
    ClosingConnections(const ClosingConnections&) = delete;
    ClosingConnections& operator=(const ClosingConnections&) = delete;

    // Any thread: a worker's reply that closeFinishedReply left open. The
    // waker is woken when the accept thread has none waiting yet.
    void handOver(ReplySockets::Reply reply, SocketWaker& waker);

    // The accept thread only, from here on.
    // Takes in what workers handed over.
    void takeHandedOver();
    // Sockets to wait on: draining ones for reading, sending ones for writing.
    void appendSockets(std::vector<int>& reads, std::vector<int>& writes) const;
    // After a wait, with the sorted ready lists.
    void onReady(const std::vector<int>& sortedReads, const std::vector<int>& sortedWrites);
    void closeExpired();
    // Until the next deadline; -1 (for ever) when there is none.
    int waitMs() const;
    // Also safe once the accept thread has ended.
    void closeAll();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        int socket;
        std::string unsent;
        std::size_t sent;
        bool linger;
        Clock::time_point deadline;
    };

    void add(ReplySockets::Reply reply);
    void giveUp(const Entry& entry);
    // False when the entry is done with: closed at once, nothing being left to wait for.
    bool startDraining(Entry& entry);
    // False when the entry is done with and its socket closed.
    bool sendMore(Entry& entry);
    bool drain(Entry& entry);

    SocketObject& sockets;
    const ClosingLimits limits;
    std::mutex inboxLock;
    std::vector<ReplySockets::Reply> inbox;  // guarded by inboxLock
    // In the order handed over; unsent beyond sent is still to go out, and
    // an entry with nothing left waits for the peer's close.
    std::vector<Entry> entries;
};
