// The parts of the socket object that need no socket calls of their own.
#include "api/socket_object.h"

#include <algorithm>

SocketObject* sharedSocketObject = nullptr;

bool SocketObject::sendBytes(int socket, const std::string& bytes) {
    if (bytes.empty()) return true;
    // send() takes an int length; a larger block goes out in int-sized pieces.
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1 << 30);
        if (!sendBuffer(socket, bytes.data() + done, static_cast<int>(piece))) return false;
        done += piece;
    }
    return true;
}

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
