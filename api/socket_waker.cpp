#include "api/socket_waker.h"

#include <string>

#include "api/socket_object.h"

namespace {

constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

SocketWaker::SocketWaker(SocketObject& sockets) : sockets(sockets) {
    int s = sockets.createSocket(true);
    if (s <= 0) return;
    // Non-blocking both ways: a wake must never hold the waking thread, and a
    // full queue already wakes.
    if (!sockets.bindSocket(s, 0, kLoopback) || !sockets.getLocalAddress(s, nullptr, &port) ||
        !sockets.setBlocking(s, false)) {
        sockets.closeSocket(s);
        return;
    }
    handle = s;
}

SocketWaker::~SocketWaker() {
    if (handle > 0) sockets.closeSocket(handle);
}

void SocketWaker::wake() {
    if (handle > 0) sockets.sendTo(handle, "w", kLoopback, port);
}

void SocketWaker::drain() {
    std::string bytes, address;
    int from = 0;
    while (handle > 0 && sockets.receiveFrom(handle, bytes, address, from)) {
    }
}
