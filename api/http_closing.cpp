#include "api/http_closing.h"

#include <algorithm>
#include <utility>

#include "api/socket_waker.h"
#include "core/text_utils.h"

namespace {

// What one drain takes at most per wait, so a peer that sends fast cannot
// keep the accept thread from the others.
constexpr int kDrainPerWait = 8 * SocketObject::kReceiveLimit;

bool isIn(const std::vector<int>& sorted, int socket) {
    return std::binary_search(sorted.begin(), sorted.end(), socket);
}

// Sends from data on until the socket takes no more; the bytes it took, or
// -1 once the connection has failed.
long long sendWhatFits(SocketObject& sockets, int socket, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const int piece = static_cast<int>(std::min<std::size_t>(size - done, 1 << 30));
        const int n = sockets.sendAvailable(socket, data + done, piece);
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

}  // namespace

ReplySockets::ReplySockets(SocketObject& sockets) : sockets(sockets) {}

void ReplySockets::begin(int socket) {
    reply = Reply{socket, {}, false};
}

bool ReplySockets::sendBytes(int socket, const std::string& bytes) {
    if (socket != reply.socket || socket <= 0) return sockets.sendBytes(socket, bytes);
    if (reply.failed) return false;
    if (!reply.unsent.empty()) {
        reply.unsent += bytes;
        return true;
    }
    const long long sent = sendWhatFits(sockets, socket, bytes.data(), bytes.size());
    if (sent < 0) {
        reply.failed = true;
        return false;
    }
    reply.unsent.assign(bytes, static_cast<std::size_t>(sent));
    return true;
}

bool ReplySockets::closeSocket(int socket) {
    if (socket == reply.socket && socket > 0) return true;
    return sockets.closeSocket(socket);
}

ReplySockets::Reply ReplySockets::finish() {
    return std::exchange(reply, Reply{});
}

bool requestMaySendMore(const std::string& request) {
    const std::size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos || request.size() >= static_cast<std::size_t>(SocketObject::kReceiveLimit)) return true;
    const std::string head = lowered(request.substr(0, end + 2));
    if (head.find("\r\ntransfer-encoding:") != std::string::npos) return true;
    const std::size_t field = head.find("\r\ncontent-length:");
    if (field == std::string::npos) return false;
    const double announced = leadingNumber(trimmedBlanks(head.substr(field + 17, head.find("\r\n", field + 2) - field - 17)));
    return announced > static_cast<double>(request.size() - end - 4);
}

bool closeFinishedReply(SocketObject& sockets, ReplySockets::Reply& reply) {
    if (reply.failed) {
        sockets.closeSocket(reply.socket);
        return true;
    }
    if (!reply.unsent.empty() || reply.linger) return false;
    sockets.closeSocket(reply.socket);
    return true;
}

void ClosingConnections::handOver(ReplySockets::Reply reply, SocketWaker& waker) {
    bool first;
    {
        std::lock_guard<std::mutex> guard(inboxLock);
        first = inbox.empty();
        inbox.push_back(std::move(reply));
    }
    // The accept thread takes the whole inbox at each wake.
    if (first) waker.wake();
}

void ClosingConnections::takeHandedOver() {
    std::vector<ReplySockets::Reply> taken;
    {
        std::lock_guard<std::mutex> guard(inboxLock);
        taken.swap(inbox);
    }
    for (ReplySockets::Reply& reply : taken) add(std::move(reply));
}

void ClosingConnections::add(ReplySockets::Reply reply) {
    if (static_cast<int>(entries.size()) >= limits.room && !entries.empty()) {
        giveUp(entries.front());
        entries.erase(entries.begin());
    }
    Entry entry{reply.socket, std::move(reply.unsent), 0, reply.linger,
                Clock::now() + std::chrono::milliseconds(limits.replyTimeoutMs)};
    if (entry.unsent.empty() && !startDraining(entry)) return;
    entries.push_back(std::move(entry));
}

void ClosingConnections::giveUp(const Entry& entry) {
    // A reply still going out is dropped at once; a peer that has it all just loses the wait.
    if (entry.unsent.empty()) {
        sockets.closeSocket(entry.socket);
    } else {
        sockets.abortSocket(entry.socket);
    }
}

bool ClosingConnections::startDraining(Entry& entry) {
    entry.unsent.clear();
    entry.sent = 0;
    if (!entry.linger) {
        sockets.closeSocket(entry.socket);
        return false;
    }
    // A failed shutdown means the connection is gone: the drain then sees it.
    sockets.shutdownSending(entry.socket);
    entry.deadline = Clock::now() + std::chrono::milliseconds(limits.lingerMs);
    return true;
}

void ClosingConnections::appendSockets(std::vector<int>& reads, std::vector<int>& writes) const {
    for (const Entry& e : entries) (e.unsent.empty() ? reads : writes).push_back(e.socket);
}

bool ClosingConnections::sendMore(Entry& entry) {
    const long long n =
        sendWhatFits(sockets, entry.socket, entry.unsent.data() + entry.sent, entry.unsent.size() - entry.sent);
    if (n < 0) {
        sockets.closeSocket(entry.socket);
        return false;
    }
    entry.sent += static_cast<std::size_t>(n);
    return entry.sent < entry.unsent.size() || startDraining(entry);
}

bool ClosingConnections::drain(Entry& entry) {
    std::string dropped;
    for (int taken = 0; taken < kDrainPerWait; taken += static_cast<int>(dropped.size())) {
        switch (sockets.receiveAvailable(entry.socket, dropped)) {
        case SocketObject::Received::data: continue;
        case SocketObject::Received::nothingYet: return true;
        case SocketObject::Received::closed:
            sockets.closeSocket(entry.socket);
            return false;
        }
    }
    return true;
}

void ClosingConnections::onReady(const std::vector<int>& sortedReads, const std::vector<int>& sortedWrites) {
    auto done = [&](Entry& e) {
        if (e.unsent.empty()) return isIn(sortedReads, e.socket) && !drain(e);
        return isIn(sortedWrites, e.socket) && !sendMore(e);
    };
    entries.erase(std::remove_if(entries.begin(), entries.end(), done), entries.end());
}

void ClosingConnections::closeExpired() {
    const Clock::time_point now = Clock::now();
    auto expired = [&](const Entry& e) {
        if (e.deadline > now) return false;
        giveUp(e);
        return true;
    };
    entries.erase(std::remove_if(entries.begin(), entries.end(), expired), entries.end());
}

int ClosingConnections::waitMs() const {
    if (entries.empty()) return -1;
    Clock::time_point first = entries.front().deadline;
    for (const Entry& e : entries) first = std::min(first, e.deadline);
    // Rounded up, so the wait does not end just before the deadline and spin.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count() + 1;
    return static_cast<int>(std::max<decltype(ms)>(ms, 0));
}

void ClosingConnections::closeAll() {
    takeHandedOver();
    for (const Entry& e : entries) sockets.closeSocket(e.socket);
    entries.clear();
}
