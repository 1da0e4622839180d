// How the HTTP server ends a connection once its request callback has
// answered. The callback answers through ReplySockets, which sends only as
// much as the socket takes at once; the accept thread's ClosingConnections
// sends the rest as the peer reads, then stops sending, reads and drops what
// the peer still sends for a moment, and closes. A peer that does not read
// thus costs a socket, not a worker; and a close with bytes still unread,
// which resets the connection and can cost the peer the reply itself, only
// comes after that moment.
#pragma once

#include <mutex>
#include <string>
// steady_clock; <chrono> itself holds a text that GBK cannot encode.
#include <thread>
#include <vector>

#include "api/socket_object.h"

class SocketWaker;

// The socket object a worker's callback answers through. One per worker
// thread, one request at a time.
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
    };
    // The request's end: a reply sent whole also ends the sending side.
    // begin() must come before the next request.
    Reply finish();

private:
    SocketObject& sockets;
    Reply reply;
};

struct ClosingLimits {
    // A reply still going out after this long is given up.
    int replyTimeoutMs;
    // How long the peer may go on sending after the reply before the close.
    int lingerMs;
    // Connections finishing at once; beyond, the oldest is closed.
    int room;
};

class ClosingConnections {
public:
    ClosingConnections(SocketObject& sockets, ClosingLimits limits) : sockets(sockets), limits(limits) {}
    ~ClosingConnections() { closeAll(); }
    ClosingConnections(const ClosingConnections&) = delete;
    ClosingConnections& operator=(const ClosingConnections&) = delete;

    // Any thread: a worker's finished reply. The waker is woken when the
    // accept thread has none waiting yet.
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
        Clock::time_point deadline;
    };

    void add(ReplySockets::Reply reply);
    void giveUp(const Entry& entry);
    void startDraining(Entry& entry);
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
