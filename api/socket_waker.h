// Lets one thread end another's wait on sockets: a datagram socket on
// loopback that the waiting thread adds to its wait and any thread writes to.
// Winsock's select waits on sockets only, so this stands in for an event.
#pragma once

class SocketObject;

class SocketWaker {
public:
    explicit SocketWaker(SocketObject& sockets);
    ~SocketWaker();
    SocketWaker(const SocketWaker&) = delete;
    SocketWaker& operator=(const SocketWaker&) = delete;

    // False when no socket could be made: then nobody can be woken.
    bool valid() const { return handle > 0; }
    // The socket to wait on for reading.
    int socket() const { return handle; }
    // Any thread: makes socket() readable. Never waits.
    void wake();
    // The waiting thread, once socket() was readable: takes the wakes that came.
    void drain();

private:
    SocketObject& sockets;
    int handle = 0;
    int port = 0;
};
