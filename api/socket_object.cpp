// The socket object on Winsock 2 (Windows build) or BSD sockets (host build),
// with Winsock's results on both; socket_platform.h holds where they differ.
#include "api/socket_object.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "api/socket_platform.h"

using socket_platform::Handle;
using socket_platform::handleOf;

SocketObject* sharedSocketObject = nullptr;

namespace {

// Dotted IPv4 texts only: a host name gives INADDR_NONE and is never looked up.
bool makeAddress(const std::string& address, int port, sockaddr_in& record) {
    std::memset(&record, 0, sizeof(record));
    record.sin_family = AF_INET;
    record.sin_port = htons(static_cast<std::uint16_t>(port));
    record.sin_addr.s_addr = inet_addr(address.c_str());
    // INADDR_NONE has all bits set, which is also the value of the broadcast address, so only the
    // text can tell a failed parse from a valid 255.255.255.255.
    return record.sin_addr.s_addr != INADDR_NONE || address == "255.255.255.255";
}

// Either output may be null when the caller wants only the other.
void readAddress(const sockaddr_in& record, std::string* address, int* port) {
    if (address) {
        // Not inet_ntoa: its static buffer is shared between threads on Linux.
        char text[INET_ADDRSTRLEN] = {};
        *address = inet_ntop(AF_INET, &record.sin_addr, text, sizeof(text)) ? text : "";
    }
    if (port) *port = ntohs(record.sin_port);
}

// Gives failed address queries one result, "" and 0, so that no caller goes on with an older
// address. It returns false for the caller to pass on directly.
bool failAddress(std::string* address, int* port) {
    if (address) address->clear();
    if (port) *port = 0;
    return false;
}

}  // namespace

// The socket layer is started with the object, and the result is kept because the destructor hands
// it to endSockets.
SocketObject::SocketObject(int sendWaitMs) : startupResult(initSocketObject()), sendWaitMs(sendWaitMs) {}

SocketObject::~SocketObject() {
    finalizeSocketObject();
}

int SocketObject::initSocketObject() {
    return socket_platform::startSockets();
}

void SocketObject::finalizeSocketObject() {
    socket_platform::endSockets(startupResult);
}

int SocketObject::createSocket(bool udp) {
    Handle s = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | socket_platform::kCreateFlags, 0);
    int handle = static_cast<int>(s);
    // Winsock's INVALID_SOCKET has all bits set, so the cast makes it negative like a failed BSD
    // call, and one test serves both.
    return handle < 0 ? -1 : handle;
}

bool SocketObject::bindSocket(int socket, int port, const std::string& address) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    return bind(handleOf(socket), reinterpret_cast<sockaddr*>(&record), sizeof(record)) == 0;
}

bool SocketObject::connectSocket(int socket, const std::string& address, int port) {
    switch (beginConnect(socket, address, port)) {
    case Connecting::connected: return true;
    case Connecting::failed: return false;
    case Connecting::pending: break;
    }
    return socket_platform::waitWritable(handleOf(socket), kConnectWaitSeconds * 1000) && connectSucceeded(socket);
}

SocketObject::Connecting SocketObject::beginConnect(int socket, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return Connecting::failed;
    if (connect(handleOf(socket), reinterpret_cast<sockaddr*>(&record), sizeof(record)) == 0) {
        return Connecting::connected;
    }
    return socket_platform::connectPending() ? Connecting::pending : Connecting::failed;
}

bool SocketObject::connectSucceeded(int socket) {
    // BSD sockets also report a refused connect as writable; Winsock never does.
    int error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(handleOf(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
           error == 0;
}

bool SocketObject::closeSocket(int socket) {
    // 0 is "no socket" to every caller; on Linux it would also be stdin.
    if (socket <= 0) return false;
    return socket_platform::closeHandle(handleOf(socket));
}

bool SocketObject::abortSocket(int socket) {
    if (socket <= 0) return false;
    linger now = {};
    now.l_onoff = 1;
    now.l_linger = 0;
    setsockopt(handleOf(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof(now));
    return closeSocket(socket);
}

// Empty bytes count as sent without touching the socket. After a false, part of the block may
// already have gone out, so the stream can't be resumed by sending the block again.
bool SocketObject::sendBytes(int socket, const std::string& bytes) {
    if (bytes.empty()) return true;
    // send() takes an int length; a larger block goes out in int-sized pieces.
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A piece is at most 2^30 bytes, which fits an int: a block of 2.5 * 2^30 bytes goes out
        // in three pieces.
        std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1 << 30);
        if (!sendBuffer(socket, bytes.data() + done, static_cast<int>(piece))) return false;
        done += piece;
    }
    return true;
}

bool SocketObject::sendBuffer(int socket, const char* data, int length) {
    int sent = 0;
    // send() may take only part of the data: if it takes 600 of 1000 bytes, the next turn sends
    // the remaining 400 from data + 600.
    while (length > sent) {
        const Handle s = handleOf(socket);
        auto n = send(s, data + sent, length - sent, socket_platform::kSendFlags);
        if (n < 0 && socket_platform::interrupted()) continue;
        // A full send buffer is waited on for up to sendWaitMs. The wait starts anew each time, so
        // it bounds one stall and not the whole transfer. If it runs out, n is still negative and
        // the next line gives up.
        if (n < 0 && socket_platform::wouldBlock() && socket_platform::waitWritable(s, sendWaitMs)) continue;
        if (n <= 0) return false;
        sent += static_cast<int>(n);
    }
    return true;
}

int SocketObject::sendAvailable(int socket, const char* data, int length) {
    if (length <= 0) return 0;
    long n;
    do {
        n = send(handleOf(socket), data, length, socket_platform::kSendFlags);
    } while (n < 0 && socket_platform::interrupted());
    if (n >= 0) return static_cast<int>(n);
    return socket_platform::wouldBlock() ? 0 : -1;
}

bool SocketObject::shutdownSending(int socket) {
    return socket_platform::shutdownSending(handleOf(socket));
}

bool SocketObject::listenSocket(int socket) {
    // Winsock's SOMAXCONN is INT_MAX too: the system's own limit.
    return listen(handleOf(socket), INT_MAX) == 0;
}

// The string is stretched to the full limit so that recv can write into it, then cut to what
// arrived. One call returns one receive, which need not be a whole message. On failure bytes is
// empty, never an older chunk.
bool SocketObject::receiveBytes(int socket, std::string& bytes) {
    bytes.assign(kReceiveLimit, '\0');
    int count = 0;
    if (!receiveBuffer(socket, bytes.data(), kReceiveLimit, count)) {
        bytes.clear();
        return false;
    }
    bytes.resize(count);
    return true;
}

bool SocketObject::receiveBuffer(int socket, char* buffer, int length, int& count) {
    count = 0;
    // recv with a length of 0 could return 0, which would look like the peer's close.
    if (length <= 0) return false;
    long n;
    do {
        n = recv(handleOf(socket), buffer, length, 0);
    } while (n < 0 && socket_platform::interrupted());
    // 0 means the peer has closed its side; it gives false just as an error does.
    if (n <= 0) return false;
    count = static_cast<int>(n);
    return true;
}

SocketObject::Received SocketObject::receiveAvailable(int socket, std::string& bytes, int limit) {
    bytes.assign(static_cast<std::size_t>(std::max(limit, 1)), '\0');
    long n;
    do {
        n = recv(handleOf(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
    } while (n < 0 && socket_platform::interrupted());
    const bool nothingYet = n < 0 && socket_platform::wouldBlock();
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n > 0) return Received::data;
    return nothingYet ? Received::nothingYet : Received::closed;
}

// Failure is 0 here, not the -1 of createSocket. The peer's address is dropped; getPeerAddress can
// still fetch it from the new socket.
int SocketObject::acceptClient(int socket) {
    sockaddr_in peer;
    socklen_t size = sizeof(peer);
    Handle s;
    do {
        s = socket_platform::acceptHandle(handleOf(socket), reinterpret_cast<sockaddr*>(&peer), &size);
    } while (static_cast<int>(s) < 0 && socket_platform::interrupted());
    int handle = static_cast<int>(s);
    return handle > 0 ? handle : 0;
}

bool SocketObject::waitReadable(const std::vector<int>& sockets, int timeoutMs, std::vector<int>& ready) {
    std::vector<int> unused;
    return waitReady(sockets, {}, timeoutMs, ready, unused);
}

bool SocketObject::waitReady(const std::vector<int>& reads, const std::vector<int>& writes, int timeoutMs,
                             std::vector<int>& readyReads, std::vector<int>& readyWrites) {
    auto handles = [](const std::vector<int>& sockets) {
        std::vector<Handle> list;
        list.reserve(sockets.size());
        for (int s : sockets) list.push_back(handleOf(s));
        return list;
    };
    auto numbers = [](const std::vector<Handle>& list, std::vector<int>& sockets) {
        sockets.clear();
        for (Handle s : list) sockets.push_back(static_cast<int>(s));
    };
    std::vector<Handle> readable, writable;
    const bool ok = socket_platform::waitReady(handles(reads), handles(writes), timeoutMs, readable, writable);
    numbers(readable, readyReads);
    numbers(writable, readyWrites);
    return ok;
}

// Sends one datagram in a single call, without the piecewise loop of sendBuffer, because a
// datagram can't be continued by a second send. Success needs at least one byte sent, so empty
// bytes give false.
bool SocketObject::sendTo(int socket, const std::string& bytes, const std::string& address, int port) {
    sockaddr_in record;
    if (!makeAddress(address, port, record)) return false;
    return sendto(handleOf(socket), bytes.data(), static_cast<int>(bytes.size()), socket_platform::kSendFlags,
                  reinterpret_cast<sockaddr*>(&record), sizeof(record)) > 0;
}

// Takes one datagram per call along with its sender. On failure all three outputs are reset, so a
// reply can't go to the previous sender by mistake.
bool SocketObject::receiveFrom(int socket, std::string& bytes, std::string& address, int& port) {
    bytes.assign(kReceiveLimit, '\0');
    sockaddr_in record;
    std::memset(&record, 0, sizeof(record));
    socklen_t size = sizeof(record);
    auto n = recvfrom(handleOf(socket), bytes.data(), kReceiveLimit, 0, reinterpret_cast<sockaddr*>(&record), &size);
    if (n <= 0) {
        bytes.clear();
        return failAddress(&address, &port);
    }
    bytes.resize(static_cast<std::size_t>(n));
    readAddress(record, &address, &port);
    return true;
}

// After a bind to port 0 this tells which port the system chose.
bool SocketObject::getLocalAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    socklen_t size = sizeof(record);
    if (getsockname(handleOf(socket), reinterpret_cast<sockaddr*>(&record), &size) != 0) {
        return failAddress(address, port);
    }
    readAddress(record, address, port);
    return true;
}

// Fails on a socket that has no peer, such as a listening one.
bool SocketObject::getPeerAddress(int socket, std::string* address, int* port) {
    sockaddr_in record;
    socklen_t size = sizeof(record);
    if (getpeername(handleOf(socket), reinterpret_cast<sockaddr*>(&record), &size) != 0) {
        return failAddress(address, port);
    }
    readAddress(record, address, port);
    return true;
}

bool SocketObject::setBlocking(int socket, bool blocking) {
    return socket_platform::setNonBlocking(handleOf(socket), !blocking);
}

// Without this option the system refuses a sendTo to a broadcast address.
bool SocketObject::enableBroadcast(int socket) {
    int on = 1;
    return setsockopt(handleOf(socket), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on)) ==
           0;
}

// The send timeout is set only if the receive timeout was accepted, so after a false the receive
// timeout may already be in force.
bool SocketObject::setTimeouts(int socket, int milliseconds) {
    Handle s = handleOf(socket);
    return socket_platform::setTimeoutOption(s, SO_RCVTIMEO, milliseconds) &&
           socket_platform::setTimeoutOption(s, SO_SNDTIMEO, milliseconds);
}
