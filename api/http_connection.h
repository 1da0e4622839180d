// One HTTP request of the local server and the response built for it. The
// object belongs to the routine that creates it; its release sends the
// response (once) and closes the connection's socket. Texts are GBK bytes and
// nothing of the request is decoded or validated. Used by one thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/arg_block.h"

class SocketObject;

class HttpConnection {
public:
    // Sends and closes through sharedSocketObject.
    HttpConnection();
    explicit HttpConnection(SocketObject& sockets);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // The body as a form: the first pair named exactly name. With convert the
    // body is first turned into UTF-8 (encoding "utf8") or from UTF-8 into GBK.
    std::string getFormField(const std::string& name, const std::string& encoding, bool convert);
    // Sends the whole response in one send; later calls send nothing.
    void sendResponse();
    void setSocket(int socket);
    // Once per object, before setSocket (parseRequestBlock does both).
    void parseRequest(const std::string& header, const std::string& body, const std::string& root);
    // dir gains a trailing "/" unless empty.
    std::string resolveDefaultDocument(std::string& dir);
    void setDefaultDocuments(const std::vector<std::string>& names);
    // Header and query names ignore ASCII case; the first match wins.
    std::string getHeader(const std::string& name) const;
    std::string getMethod() const;
    std::string getQueryParam(const std::string& name) const;
    std::string getPath() const;
    std::string getExtension() const;
    bool isDirectory() const;
    bool isFile() const;
    std::string getBodyBytes() const;
    std::string getBodyText() const;
    // A type set here also stops sendResponse from adding "Content-Length".
    void setContentType(const std::string& type);
    void setStatus(const std::string& status);
    void setCookie(const std::string& name, const std::string& value);
    std::string getCookie(const std::string& name) const;
    void addHeader(const std::string& name, const std::string& value);
    void writeText(const std::string& text);
    void writeBytes(const std::string& bytes);
    // Serves a file under the web root, with a single byte range if asked for.
    void sendFile(const std::string& path);
    void redirect(const std::string& unused);

    static constexpr std::size_t kFileBlock = 2097152;

private:
    void initHttpConnection();
    // The single send, then the socket is closed.
    void finalizeHttpConnection();

    SocketObject& sockets;

    std::vector<std::string> requestHeaderNames;
    std::vector<std::string> requestHeaderValues;
    std::vector<std::string> queryNames;
    std::vector<std::string> queryValues;
    std::string webRoot;
    int clientSocket = 0;
    std::string requestMethod;
    std::string requestPath;
    std::string requestBody;
    std::string extraHeaders;
    std::string responseBody;
    std::string statusLine;
    std::string contentTypeLine;
    std::vector<std::string> cookieNames;
    std::vector<std::string> cookieValues;
    std::vector<std::string> defaultDocuments;
    bool responseSent = false;
    std::int64_t contentLength = 0;
};

// What a parsed request is handed to: it reads the request and writes its
// answer into the connection, whose release afterwards sends the reply.
using HttpRequestCallback = std::function<void(HttpConnection& request)>;

// Fills a new connection from one received request {connSocket, requestData,
// requestLength}: the header text up to the first blank line, the body after
// it, and the web root under which its paths are looked up.
void parseRequestBlock(ArgBlock& block, HttpConnection& connection, const std::string& webRoot);
// One received request, answered through replies: parsed, then handed to
// route; the connection's release on return sends the reply and closes the
// socket, both through replies.
void processRequest(ArgBlock& block, SocketObject& replies, const std::string& webRoot,
                    const HttpRequestCallback& route);

std::string gbkToUtf8(const std::string& text);
// A request path that names something under the web root: not absolute once
// joined to it (no leading / or \, no drive colon), never climbing out with
// "..". Every file-system call on a request path asks this first: Windows
// would open a connection to any host named in \\host\share.
bool staysUnderRoot(const std::string& path);
// The bytes after the first left, up to the next left, cut at the first right.
std::string bytesBetween(const std::string& data, const std::string& left, const std::string& right);
