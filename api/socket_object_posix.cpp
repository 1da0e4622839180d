// Host build: BSD sockets stand in for Winsock, with Winsock's results.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "api/socket_object.h"

namespace {

// Dotted IPv4 texts only: a host name gives INADDR_NONE and is never looked up.
bool makeAddress(const std::string& address, int port, sockaddr_in& record) {
    // Clears sin_zero along with the fields. htons then puts the port in network order: 8080
    // (0x1F90) is stored as the bytes 1F 90.
    std::memset(&record, 0, sizeof(record));
    record.sin_family = AF_INET;
    record.sin_port = htons(static_cast<uint16_t>(port));
    record.sin_addr.s_addr = inet_addr(address.c_str());
    return record.sin_addr.s_addr != INADDR_NONE || address == "255.255.255.255";
}

void readAddress(const sockaddr_in& record, std::string* address, int* port) {
    if (address) {
        // inet_ntoa's static buffer is shared between threads here, unlike Winsock's.
        char text[INET_ADDRSTRLEN] = {};
        *address = inet_ntop(AF_INET, &record.sin_addr, text, sizeof(text)) ? text : "";
    }
    if (port) *port = ntohs(record.sin_port);
}

// The common failure exit of receiveFrom, getLocalAddress and getPeerAddress: it empties the
// out-values that were asked for, so a caller never sees a stale address beside false.
bool failAddress(std::string* address, int* port) {
    if (address) address->clear();
    if (port) *port = 0;
    return false;
}

}  // namespace

// BSD sockets need no start or end.
SocketObject::SocketObject() : startupResult(initSocketObject()) {}

SocketObject::~SocketObject() {
    finalizeSocketObject();
}

int SocketObject::initSocketObject() {
    return 0;
}

void SocketObject::finalizeSocketObject() {}

int SocketObject::createSocket(bool udp) {
    // SOCK_CLOEXEC keeps the descriptor out of programs this process starts. Set at creation, it
    // leaves no moment in which another thread's exec could inherit the socket.
    int s = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    return s < 0 ? -1 : s;
}

bool SocketObject::bindSocket(int socket, int port, const std::string& address) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    // Port 0 lets the system pick a free port; getLocalAddress tells which one afterwards.
    return bind(socket, reinterpret_cast<sockaddr*>(&record), sizeof(record)) == 0;
}

bool SocketObject::connectSocket(int socket, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    // A blocking socket is settled here. Only a non-blocking one gets EINPROGRESS and goes on to
    // the wait.
    if (connect(socket, reinterpret_cast<sockaddr*>(&record), sizeof(record)) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd wait = {socket, POLLOUT, 0};
    // poll counts in milliseconds, so 15 s becomes 15000. A timeout (0) and an error (-1) both
    // fail, and the socket stays open for the caller to close.
    if (poll(&wait, 1, kConnectWaitSeconds * 1000) <= 0) return false;
    // A refused connect also makes the socket writable here; Winsock reports it apart.
    int error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool SocketObject::closeSocket(int socket) {
    // 0 is "no socket" to every caller; here it would also be stdin.
    if (socket <= 0) return false;
    return close(socket) == 0;
}

bool SocketObject::sendBuffer(int socket, const char* data, int length) {
    int sent = 0;
    // send may take only part of the block: of 10000 bytes it might accept 6000, and the next turn
    // sends 4000 from data + 6000. A length of 0 succeeds without a call. After false, some bytes
    // may already have gone out.
    while (length > sent) {
        // MSG_NOSIGNAL: a peer that has gone must fail the send, not raise SIGPIPE.
        ssize_t n = send(socket, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<int>(n);
    }
    return true;
}

bool SocketObject::listenSocket(int socket) {
    // The kernel cuts this backlog down to its own limit.
    return listen(socket, INT_MAX) == 0;
}

bool SocketObject::receiveBuffer(int socket, char* buffer, int length, int& count) {
    count = 0;
    // recv with a length of 0 returns 0, which would look like the peer's close.
    if (length <= 0) return false;
    ssize_t n;
    do {
        n = recv(socket, buffer, static_cast<size_t>(length), 0);
    } while (n < 0 && errno == EINTR);
    // 0 is the peer's orderly close and a negative value an error or an expired timeout; the
    // caller gets false and a count of 0 for both.
    if (n <= 0) return false;
    count = static_cast<int>(n);
    return true;
}

int SocketObject::acceptClient(int socket) {
    sockaddr_in peer;
    socklen_t size = sizeof(peer);
    int s;
    do {
        s = accept4(socket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    // No client is 0 here, while createSocket uses -1, so test for a value above 0.
    return s > 0 ? s : 0;
}

bool SocketObject::sendTo(int socket, const std::string& bytes, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    // A datagram goes out in one call, so there is no loop as in sendBuffer.
    return sendto(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&record),
                  sizeof(record)) > 0;
}

bool SocketObject::receiveFrom(int socket, std::string& bytes, std::string& address, int& port) {
    // The string is sized first so that recvfrom can write straight into it, then cut to what
    // arrived. A datagram longer than kReceiveLimit loses its tail.
    bytes.assign(kReceiveLimit, '\0');
    sockaddr_in record;
    std::memset(&record, 0, sizeof(record));
    socklen_t size = sizeof(record);
    ssize_t n = recvfrom(socket, bytes.data(), kReceiveLimit, 0, reinterpret_cast<sockaddr*>(&record), &size);
    if (n <= 0) {
        bytes.clear();
        return failAddress(&address, &port);
    }
    bytes.resize(static_cast<size_t>(n));
    readAddress(record, &address, &port);
    return true;
}

bool SocketObject::getLocalAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    socklen_t size = sizeof(record);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&record), &size) != 0) return failAddress(address, port);
    readAddress(record, address, port);
    return true;
}

bool SocketObject::getPeerAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    socklen_t size = sizeof(record);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&record), &size) != 0) return failAddress(address, port);
    readAddress(record, address, port);
    return true;
}

bool SocketObject::setBlocking(int socket, bool blocking) {
    int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0) return false;
    // The other status flags are read and written back unchanged. Called without the second
    // argument, this switches the socket to non-blocking.
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(socket, F_SETFL, flags) == 0;
}

bool SocketObject::enableBroadcast(int socket) {
    int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0;
}

bool SocketObject::setTimeouts(int socket, int milliseconds) {
    // A zero timeval means no limit, and 0 or a negative value leaves it so. 1500 ms becomes 1 s
    // and 500000 µs.
    timeval wait = {};
    if (milliseconds > 0) {
        wait.tv_sec = milliseconds / 1000;
        wait.tv_usec = (milliseconds % 1000) * 1000;
    }
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait)) == 0;
}
