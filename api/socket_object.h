// The one wrapper through which every TCP/UDP call of the HTTP server and the
// relay goes. Winsock in the Windows build, BSD sockets in the host build.
// Sockets are plain integers owned by the callers; 0 or less means no socket.
// Byte blocks are std::string of raw bytes. Nothing here throws or reports an
// error code: failures are -1, 0, false and empty out-values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SocketObject {
public:
    // Starts Windows Sockets (version 2 requested); failure is kept in startupResult.
    explicit SocketObject(int sendWaitMs = kSendWaitMs);
    // Ends Windows Sockets when it was started.
    virtual ~SocketObject();
    SocketObject(const SocketObject&) = delete;
    SocketObject& operator=(const SocketObject&) = delete;

    // -1 when no socket could be made.
    int createSocket(bool udp = false);
    bool bindSocket(int socket, int port = 0, const std::string& address = "0.0.0.0");
    // On a non-blocking socket waits up to 15 s for the connection.
    bool connectSocket(int socket, const std::string& address, int port);
    // The two halves of a connect on a non-blocking socket, for a caller that
    // waits itself: pending until the socket turns writable, then
    // connectSucceeded tells whether it stands.
    enum class Connecting { connected, pending, failed };
    Connecting beginConnect(int socket, const std::string& address, int port);
    bool connectSucceeded(int socket);
    virtual bool closeSocket(int socket);
    // Closes with a reset, dropping what was not sent yet: for a peer given
    // up on, whose unsent bytes would otherwise be retried for minutes.
    bool abortSocket(int socket);
    // Sends the whole block; false when a send fails part way. On a
    // non-blocking socket a send that finds no room waits for it up to
    // sendWaitMs, so a peer that stops reading fails the send.
    virtual bool sendBytes(int socket, const std::string& bytes);
    bool sendBuffer(int socket, const char* data, int length);
    // One send that never waits on a non-blocking socket: the bytes it took
    // (0 when there is no room), or -1 when the connection has failed.
    int sendAvailable(int socket, const char* data, int length);
    // No more sends: the peer reads the end after what was sent.
    bool shutdownSending(int socket);
    bool listenSocket(int socket);
    // One receive of at most kReceiveLimit bytes; false on close or error.
    bool receiveBytes(int socket, std::string& bytes);
    bool receiveBuffer(int socket, char* buffer, int length, int& count);
    enum class Received { data, nothingYet, closed };
    // One receive of at most limit bytes that never waits on a non-blocking
    // socket: nothingYet when no byte has arrived, closed on the peer's close
    // or an error (bytes empty then).
    virtual Received receiveAvailable(int socket, std::string& bytes, int limit = kReceiveLimit);
    // 0 when there is no new socket.
    int acceptClient(int socket);
    // Waits until one of sockets can be read or accepted on without blocking
    // (a peer's close counts), at most timeoutMs (for ever when negative);
    // ready gets those. False on error or for an empty list.
    bool waitReadable(const std::vector<int>& sockets, int timeoutMs, std::vector<int>& ready);
    // The same for two lists at once: reads as above, writes until they can
    // be sent on (or their connect has ended either way).
    bool waitReady(const std::vector<int>& reads, const std::vector<int>& writes, int timeoutMs,
                   std::vector<int>& readyReads, std::vector<int>& readyWrites);
    bool sendTo(int socket, const std::string& bytes, const std::string& address, int port);
    bool receiveFrom(int socket, std::string& bytes, std::string& address, int& port);
    bool getLocalAddress(int socket, std::string* address = nullptr, int* port = nullptr);
    bool getPeerAddress(int socket, std::string* address = nullptr, int* port = nullptr);
    bool setBlocking(int socket, bool blocking = false);
    bool enableBroadcast(int socket);
    // Blocking receives and sends that wait longer than this fail, so an idle
    // peer cannot hold the caller for ever.
    bool setTimeouts(int socket, int milliseconds);

    static constexpr int kReceiveLimit = 8192;
    static constexpr int kConnectWaitSeconds = 15;
    static constexpr int kSendWaitMs = 30000;

    // WSAStartup's return code, 0 when Windows Sockets was started; written once.
    const int startupResult;
    const int sendWaitMs;

private:
    static int initSocketObject();
    void finalizeSocketObject();
};

// The process's socket object: made by the start-up before any other shared
// state and never freed, as a worker may still use it while the process
// ends; the exit routine only ends Windows Sockets.
extern SocketObject* sharedSocketObject;
