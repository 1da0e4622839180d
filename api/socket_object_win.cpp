// Winsock 2 behind the socket object.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "api/socket_object.h"

namespace {

// Going through unsigned fills the upper half of a 64-bit SOCKET with zeros. A handle held as a
// negative int would otherwise be sign-extended into a different value.
SOCKET handleOf(int socket) {
    // Winsock handles fit in 32 bits; callers hold them as int.
    return static_cast<SOCKET>(static_cast<unsigned>(socket));
}

// Dotted IPv4 texts only: a host name gives INADDR_NONE and is never looked up.
bool makeAddress(const std::string& address, int port, sockaddr_in& record) {
    // Fields that are not set below, sin_zero among them, stay zero.
    std::memset(&record, 0, sizeof(record));
    record.sin_family = AF_INET;
    record.sin_port = htons(static_cast<u_short>(port));
    record.sin_addr.s_addr = inet_addr(address.c_str());
    // The broadcast address parses to the same all-ones value as INADDR_NONE, so its text decides
    // whether the parse failed.
    return record.sin_addr.s_addr != INADDR_NONE || address == "255.255.255.255";
}

void readAddress(const sockaddr_in& record, std::string* address, int* port) {
    if (address) {
        // Winsock owns this text and may overwrite it at the thread's next Winsock call, so it is
        // copied into the caller's string at once.
        const char* text = inet_ntoa(record.sin_addr);
        *address = text ? text : "";
    }
    if (port) *port = ntohs(record.sin_port);
}

}  // namespace

SocketObject::SocketObject() : startupResult(initSocketObject()) {}

// Sockets still open lose their use when this was the process's last WSACleanup, so callers close
// theirs first.
SocketObject::~SocketObject() {
    finalizeSocketObject();
}

int SocketObject::initSocketObject() {
    WSADATA data;
    // WSAStartup returns its error code directly; WSAGetLastError cannot be relied on before a
    // successful start. Each successful start needs one matching WSACleanup.
    return WSAStartup(MAKEWORD(2, 2), &data);
}

void SocketObject::finalizeSocketObject() {
    // A failed start has nothing to end.
    if (startupResult == 0) WSACleanup();
}

int SocketObject::createSocket(bool udp) {
    SOCKET s = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return -1;
    return static_cast<int>(s);
}

bool SocketObject::bindSocket(int socket, int port, const std::string& address) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    // With port 0 Winsock assigns a free port, which getLocalAddress can then read.
    return bind(handleOf(socket), reinterpret_cast<sockaddr*>(&record), sizeof(record)) != SOCKET_ERROR;
}

bool SocketObject::connectSocket(int socket, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    SOCKET s = handleOf(socket);
    if (connect(s, reinterpret_cast<sockaddr*>(&record), sizeof(record)) != SOCKET_ERROR) return true;
    // WSAEWOULDBLOCK is how Winsock says that a non-blocking connect is under way; any other error
    // is final.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    timeval wait = {kConnectWaitSeconds, 0};
    // Winsock ignores the first argument. On a timeout select returns 0 and empties the set, so
    // the FD_ISSET below gives false. A refused connect is not marked writable either and ends the
    // same way.
    if (select(0, nullptr, &writable, nullptr, &wait) == SOCKET_ERROR) return false;
    return FD_ISSET(s, &writable) != 0;
}

bool SocketObject::closeSocket(int socket) {
    // A Winsock handle is not a C runtime file descriptor, so it needs closesocket rather than
    // close.
    return closesocket(handleOf(socket)) != SOCKET_ERROR;
}

bool SocketObject::sendBuffer(int socket, const char* data, int length) {
    int sent = 0;
    // Each turn sends what is left: if 3000 of 5000 bytes were taken, the next call offers 2000
    // from data + 3000. False can come after part of the block has gone, so sending the block
    // again could repeat bytes.
    while (length > sent) {
        int n = send(handleOf(socket), data + sent, length - sent, 0);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

bool SocketObject::listenSocket(int socket) {
    // SOMAXCONN leaves the backlog to Winsock, which picks a reasonable maximum.
    return listen(handleOf(socket), SOMAXCONN) != SOCKET_ERROR;
}

bool SocketObject::receiveBuffer(int socket, char* buffer, int length, int& count) {
    count = 0;
    // Asking for no bytes would return 0, just as a closed connection does, so it is turned away
    // before the call.
    if (length <= 0) return false;
    int n = recv(handleOf(socket), buffer, length, 0);
    // The peer's close (0) and SOCKET_ERROR are not told apart; count stays 0 for both.
    if (n <= 0) return false;
    count = n;
    return true;
}

int SocketObject::acceptClient(int socket) {
    sockaddr_in peer;
    int size = sizeof(peer);
    SOCKET s = accept(handleOf(socket), reinterpret_cast<sockaddr*>(&peer), &size);
    // INVALID_SOCKET is tested on the full SOCKET, before the narrowing to int, and becomes the 0
    // that callers read as no client.
    if (s == INVALID_SOCKET) return 0;
    int handle = static_cast<int>(s);
    return handle > 0 ? handle : 0;
}

bool SocketObject::sendTo(int socket, const std::string& bytes, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    // One call sends one datagram, so nothing is left over to send in a loop.
    return sendto(handleOf(socket), bytes.data(), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<sockaddr*>(&record), sizeof(record)) > 0;
}

bool SocketObject::receiveFrom(int socket, std::string& bytes, std::string& address, int& port) {
    bytes.assign(kReceiveLimit, '\0');
    sockaddr_in record;
    std::memset(&record, 0, sizeof(record));
    int size = sizeof(record);
    // A datagram larger than kReceiveLimit fails here with WSAEMSGSIZE and so returns false,
    // whereas BSD sockets hand over its first 8192 bytes.
    int n = recvfrom(handleOf(socket), bytes.data(), kReceiveLimit, 0, reinterpret_cast<sockaddr*>(&record), &size);
    if (n <= 0) {
        bytes.clear();
        address.clear();
        port = 0;
        return false;
    }
    // Cuts the 8192-byte buffer down to the bytes that arrived.
    bytes.resize(n);
    readAddress(record, &address, &port);
    return true;
}

bool SocketObject::getLocalAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    int size = sizeof(record);
    if (getsockname(handleOf(socket), reinterpret_cast<sockaddr*>(&record), &size) == SOCKET_ERROR) {
        if (address) address->clear();
        if (port) *port = 0;
        return false;
    }
    readAddress(record, address, port);
    return true;
}

bool SocketObject::getPeerAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    int size = sizeof(record);
    // Fails on a socket that has no peer, such as a listening one.
    if (getpeername(handleOf(socket), reinterpret_cast<sockaddr*>(&record), &size) == SOCKET_ERROR) {
        if (address) address->clear();
        if (port) *port = 0;
        return false;
    }
    readAddress(record, address, port);
    return true;
}

bool SocketObject::setBlocking(int socket, bool blocking) {
    // FIONBIO asks the opposite question: a nonzero value turns blocking off. The default argument
    // therefore makes the socket non-blocking.
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(handleOf(socket), FIONBIO, &nonBlocking) != SOCKET_ERROR;
}

bool SocketObject::enableBroadcast(int socket) {
    int on = 1;
    // Winsock refuses a send to a broadcast address until this is set.
    return setsockopt(handleOf(socket), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on)) !=
           SOCKET_ERROR;
}

bool SocketObject::setTimeouts(int socket, int milliseconds) {
    // Winsock takes the timeout as a DWORD of milliseconds, not a timeval.
    DWORD wait = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
    const char* value = reinterpret_cast<const char*>(&wait);
    SOCKET s = handleOf(socket);
    // A value of 0 means no time limit. If the receive timeout is refused, the send timeout is not
    // tried.
    return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, value, sizeof(wait)) != SOCKET_ERROR &&
           setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, value, sizeof(wait)) != SOCKET_ERROR;
}
