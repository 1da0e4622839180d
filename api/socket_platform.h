// Where Winsock and BSD sockets differ, for socket_object.cpp only. Each
// helper gives both the same result, so the socket object is written once.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <cstddef>
#include <vector>

namespace socket_platform {

#ifdef _WIN32

using Handle = SOCKET;

inline Handle handleOf(int socket) {
    // Winsock handles fit in 32 bits; callers hold them as int.
    return static_cast<Handle>(static_cast<unsigned>(socket));
}

inline int startSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
}

inline void endSockets(int startResult) {
    // A failed start has nothing to end.
    if (startResult == 0) WSACleanup();
}

constexpr int kCreateFlags = 0;
constexpr int kSendFlags = 0;

// Winsock reports its errors apart from errno and never interrupts a call.
inline bool interrupted() {
    return false;
}

inline bool connectPending() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

inline bool wouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

inline bool closeHandle(Handle s) {
    return closesocket(s) == 0;
}

inline Handle acceptHandle(Handle listener, sockaddr* peer, socklen_t* size) {
    return accept(listener, peer, size);
}

inline bool setNonBlocking(Handle s, bool nonBlocking) {
    u_long value = nonBlocking ? 1 : 0;
    return ioctlsocket(s, FIONBIO, &value) == 0;
}

inline bool setTimeoutOption(Handle s, int option, int milliseconds) {
    // Winsock takes the timeout as a DWORD of milliseconds, not a timeval.
    DWORD wait = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
    return setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&wait), sizeof(wait)) == 0;
}

// Winsock's fd_set is a count and an array read up to the count, whatever
// FD_SETSIZE says, so a set of any size is a count and that many handles.
class HandleSet {
public:
    explicit HandleSet(const std::vector<Handle>& handles) : storage(handles.size() + 1) {
        static_assert(offsetof(fd_set, fd_array) == sizeof(Handle));
        set()->fd_count = static_cast<u_int>(handles.size());
        for (std::size_t i = 0; i < handles.size(); ++i) storage[i + 1] = handles[i];
    }
    fd_set* set() { return reinterpret_cast<fd_set*>(storage.data()); }
    // After select: only the handles it marked are left.
    std::vector<Handle> marked() {
        return std::vector<Handle>(storage.begin() + 1, storage.begin() + 1 + set()->fd_count);
    }

private:
    std::vector<Handle> storage;
};

inline timeval timeoutOf(int timeoutMs) {
    return {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
}

// The handles that can be read (or accepted on) and written without
// blocking; a negative timeout waits for ever. A handle waited on for writing
// is also ready when its connect failed, which Winsock reports apart.
inline bool waitReady(const std::vector<Handle>& reads, const std::vector<Handle>& writes, int timeoutMs,
                      std::vector<Handle>& readyReads, std::vector<Handle>& readyWrites) {
    readyReads.clear();
    readyWrites.clear();
    if (reads.empty() && writes.empty()) return false;
    HandleSet readable(reads), writable(writes), failed(writes);
    timeval wait = timeoutOf(timeoutMs);
    if (select(0, reads.empty() ? nullptr : readable.set(), writes.empty() ? nullptr : writable.set(),
               writes.empty() ? nullptr : failed.set(), timeoutMs < 0 ? nullptr : &wait) == SOCKET_ERROR) {
        return false;
    }
    if (!reads.empty()) readyReads = readable.marked();
    if (!writes.empty()) {
        readyWrites = writable.marked();
        for (Handle s : failed.marked()) {
            if (std::find(readyWrites.begin(), readyWrites.end(), s) == readyWrites.end()) readyWrites.push_back(s);
        }
    }
    return true;
}

inline bool waitWritable(Handle s, int timeoutMs) {
    std::vector<Handle> one{s};
    HandleSet writable(one);
    timeval wait = timeoutOf(timeoutMs);
    return select(0, nullptr, writable.set(), nullptr, &wait) != SOCKET_ERROR && writable.set()->fd_count == 1;
}

inline bool shutdownSending(Handle s) {
    return shutdown(s, SD_SEND) == 0;
}

#else

using Handle = int;

inline Handle handleOf(int socket) {
    return socket;
}

// BSD sockets need no start or end.
inline int startSockets() {
    return 0;
}

inline void endSockets(int) {}

constexpr int kCreateFlags = SOCK_CLOEXEC;
// A peer that has gone must fail the send, not raise SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;

inline bool interrupted() {
    return errno == EINTR;
}

inline bool connectPending() {
    return errno == EINPROGRESS;
}

inline bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

inline bool closeHandle(Handle s) {
    return close(s) == 0;
}

// Winsock hands the listener's non-blocking mode on to the accepted socket;
// Linux does not, so it is passed on here.
inline Handle acceptHandle(Handle listener, sockaddr* peer, socklen_t* size) {
    const int listenerFlags = fcntl(listener, F_GETFL, 0);
    const int nonBlocking = listenerFlags >= 0 && (listenerFlags & O_NONBLOCK) ? SOCK_NONBLOCK : 0;
    return accept4(listener, peer, size, SOCK_CLOEXEC | nonBlocking);
}

inline bool setNonBlocking(Handle s, bool nonBlocking) {
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0) return false;
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(s, F_SETFL, flags) == 0;
}

inline bool setTimeoutOption(Handle s, int option, int milliseconds) {
    timeval wait = {};
    if (milliseconds > 0) {
        wait.tv_sec = milliseconds / 1000;
        wait.tv_usec = (milliseconds % 1000) * 1000;
    }
    return setsockopt(s, SOL_SOCKET, option, &wait, sizeof(wait)) == 0;
}

// The handles that can be read (or accepted on) and written without
// blocking; a negative timeout waits for ever. A hang-up or an error counts
// as ready: the read, the write or the connect's result then tells which.
inline bool waitReady(const std::vector<Handle>& reads, const std::vector<Handle>& writes, int timeoutMs,
                      std::vector<Handle>& readyReads, std::vector<Handle>& readyWrites) {
    readyReads.clear();
    readyWrites.clear();
    if (reads.empty() && writes.empty()) return false;
    std::vector<pollfd> polled;
    polled.reserve(reads.size() + writes.size());
    for (Handle s : reads) polled.push_back({s, POLLIN, 0});
    for (Handle s : writes) polled.push_back({s, POLLOUT, 0});
    int n;
    do {
        n = poll(polled.data(), polled.size(), timeoutMs < 0 ? -1 : timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        (i < reads.size() ? readyReads : readyWrites).push_back(polled[i].fd);
    }
    return true;
}

inline bool shutdownSending(Handle s) {
    return shutdown(s, SHUT_WR) == 0;
}

inline bool waitWritable(Handle s, int timeoutMs) {
    pollfd wait = {s, POLLOUT, 0};
    return poll(&wait, 1, timeoutMs) > 0;
}

#endif

}  // namespace socket_platform
