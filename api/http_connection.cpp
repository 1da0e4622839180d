// HttpConnection: creation, release and the reading side of the request, and
// the parse of a received request before it is routed.
#include "api/http_connection.h"

#include "api/socket_object.h"
#include "core/text_utils.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

// Empty pieces are kept: "a&&b" gives "a", "" and "b", and a text without the separator gives
// itself, so the result has at least one piece. The separator must not be empty, or start would
// never advance.
std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, start)) {
        pieces.push_back(text.substr(start, p - start));
        start = p + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// names and values are parallel lists, so index i must mean the same pair in both. A missing name
// and a present name with an empty value both return an empty string.
std::string firstIgnoringCase(const std::vector<std::string>& names, const std::vector<std::string>& values,
                              const std::string& name) {
    const std::string wanted = lowered(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lowered(names[i]) == wanted) return values[i];
    }
    return {};
}

// The web root itself ("") is the server's own choice; anything else is the requester's.
bool mayProbe(const std::string& path) {
    return path.empty() || staysUnderRoot(path);
}

}  // namespace

// sharedSocketObject is dereferenced here, so it must be set before a connection is created this
// way.
HttpConnection::HttpConnection() : HttpConnection(*sharedSocketObject) {}

HttpConnection::HttpConnection(SocketObject& sockets) : sockets(sockets) {
    initHttpConnection();
}

HttpConnection::~HttpConnection() {
    finalizeHttpConnection();
}

void HttpConnection::initHttpConnection() {
    extraHeaders = "X-Powered-By: NV/1.0\r\nServer: LTweb/1.0 (Windows)\r\n";
}

void HttpConnection::finalizeHttpConnection() {
    // Sending comes before closing, as the reply needs the open socket. If sendFile has already
    // streamed the answer, this call does nothing.
    sendResponse();
    if (clientSocket > 0) sockets.closeSocket(clientSocket);
}

std::string HttpConnection::getFormField(const std::string& name, const std::string& encoding, bool convert) {
    std::string text = requestBody;
    // Any encoding other than "utf8" selects the conversion to GBK. The whole body is converted
    // before it is split, so name must be given in the resulting encoding.
    if (convert) text = encoding == "utf8" ? gbkToUtf8(text) : utf8ToGbk(text);
    for (const std::string& pair : splitAt(text, "&")) {
        std::size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        if (pair.substr(0, eq) == name) return pair.substr(eq + 1);
    }
    return {};
}

void HttpConnection::setSocket(int socket) {
    // From here on the destructor closes this socket; with 0 or less the response is neither sent
    // nor is anything closed.
    clientSocket = socket;
}

void HttpConnection::parseRequest(const std::string& header, const std::string& body, const std::string& root) {
    webRoot = root;
    for (char& c : webRoot) {
        if (c == '\\') c = '/';
    }
    // The trailing slash lets file paths be formed by plain joining. An empty root stays empty,
    // since a lone "/" would turn every joined path into an absolute one.
    if (!webRoot.empty() && webRoot.back() != '/') webRoot += '/';
    requestBody = body;
    // The body is already stored at this point, while method, path, query and headers stay empty.
    if (header.empty()) return;

    const std::vector<std::string> lines = splitAt(header, "\r\n");
    const std::string& requestLine = lines[0];
    std::string target = requestLine;
    std::size_t blank = requestLine.find(' ');
    if (blank != std::string::npos) {
        requestMethod = requestLine.substr(0, blank);
        target = requestLine.substr(blank + 1);
    }

    std::size_t question = target.find('?');
    if (question != std::string::npos) {
        // Drops the leading slash and stops before the question mark: in "/api?method=log" the
        // mark is at 4, so substr(1, 3) gives "api".
        requestPath = question > 0 ? target.substr(1, question - 1) : "";
        for (const std::string& pair : splitAt(textBetween(target, "?", " HTTP/"), "&")) {
            std::size_t eq = pair.find('=');
            // A parameter without "=" is dropped, so getQueryParam cannot tell it from one that
            // was not sent.
            if (eq == std::string::npos) continue;
            queryNames.push_back(pair.substr(0, eq));
            queryValues.push_back(pair.substr(eq + 1));
        }
    } else {
        std::size_t version = target.find(" HTTP/");
        // For "/help HTTP/1.1" the version starts at 5, so substr(1, 4) gives "help". Without "
        // HTTP/" the path is left empty and goes on to the default documents.
        requestPath = version != std::string::npos && version > 0 ? target.substr(1, version - 1) : "";
    }
    // Runs after the path is cut and before anything reads it. With no default documents set, the
    // result is an empty path.
    if (requestPath.empty() || requestPath.back() == '/') requestPath = resolveDefaultDocument(requestPath);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> pieces = splitAt(lines[i], ": ");
        if (pieces.size() < 2) continue;
        if (pieces[0] == "Cookie") {
            // "a=1; b=2" is cut at ";" and trimmed, so the second name is "b" and not " b".
            // Cookies go to their own lists, where getCookie finds them and getHeader does not.
            for (const std::string& raw : splitAt(pieces[1], ";")) {
                std::string item = trimmedBlanks(raw);
                std::size_t eq = item.find('=');
                if (eq == std::string::npos) continue;
                cookieNames.push_back(item.substr(0, eq));
                cookieValues.push_back(item.substr(eq + 1));
            }
            continue;
        }
        requestHeaderNames.push_back(pieces[0]);
        requestHeaderValues.push_back(pieces[1]);
    }
}

void parseRequestBlock(ArgBlock& block, HttpConnection& connection, const std::string& webRoot) {
    const int socket = unpackInt(block, kConnSocket);
    const std::int32_t length = unpackInt(block, kRequestLength);
    const std::string data = unpackBytes(block, kRequestData, length);
    std::string header = data;
    std::string body;
    // Without the blank line it is all header: a request cut short still has its request line.
    std::size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
        header = data.substr(0, end);
        body = data.substr(end + 4);
    }
    connection.parseRequest(header, body, webRoot);
    connection.setSocket(socket);
}

void processRequest(ArgBlock& block, SocketObject& replies, const std::string& webRoot,
                    const HttpRequestCallback& route) {
    HttpConnection connection(replies);
    parseRequestBlock(block, connection, webRoot);
    route(connection);
}

std::string HttpConnection::resolveDefaultDocument(std::string& dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (const std::string& name : defaultDocuments) {
        // The path check stands before the file test, so && keeps a path outside the root from
        // reaching the file system.
        if (staysUnderRoot(dir + name) && platform::fileExists(webRoot + dir + name)) return dir + name;
    }
    // No candidate exists: the first name is returned all the same, so a caller must not take the
    // result as proof of a file.
    if (!defaultDocuments.empty()) return dir + defaultDocuments.front();
    return {};
}

void HttpConnection::setDefaultDocuments(const std::vector<std::string>& names) {
    defaultDocuments = names;
}

std::string HttpConnection::getHeader(const std::string& name) const {
    return firstIgnoringCase(requestHeaderNames, requestHeaderValues, name);
}

std::string HttpConnection::getMethod() const {
    return requestMethod;
}

std::string HttpConnection::getQueryParam(const std::string& name) const {
    return firstIgnoringCase(queryNames, queryValues, name);
}

std::string HttpConnection::getPath() const {
    return requestPath;
}

std::string HttpConnection::getExtension() const {
    std::size_t dot = requestPath.rfind('.');
    // Without a dot there is no extension, folder or not: no need to ask the
    // file system, which every API reply would otherwise do.
    if (dot == std::string::npos || isDirectory()) return {};
    return requestPath.substr(dot + 1);
}

bool HttpConnection::isDirectory() const {
    return mayProbe(requestPath) && platform::isFolder(webRoot + requestPath);
}

bool HttpConnection::isFile() const {
    if (!mayProbe(requestPath)) return false;
    const std::string path = webRoot + requestPath;
    return platform::fileExists(path) && !platform::isFolder(path);
}

std::string HttpConnection::getBodyBytes() const {
    return requestBody;
}

// The body is kept as received; as text it is the same GBK bytes.
std::string HttpConnection::getBodyText() const {
    return getBodyBytes();
}

std::string HttpConnection::getCookie(const std::string& name) const {
    for (std::size_t i = 0; i < cookieNames.size(); ++i) {
        // Cookie names are compared exactly, unlike header and query names.
        if (cookieNames[i] == name) return cookieValues[i];
    }
    return {};
}

bool staysUnderRoot(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    // A colon anywhere is refused, which covers drive letters as well as NTFS stream names.
    if (path.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    // After a trailing separator start equals the size, where substr is still valid and gives an
    // empty part; end + 1 then passes the size and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Each part is judged alone: "a/../b" is refused for its middle part, while "a..b" passes
        // because it also holds other characters.
        const std::string part = path.substr(start, end - start);
        // Windows drops trailing dots and blanks, so "..." and ".. " mean "..".
        if (part.find_first_not_of(". ") == std::string::npos && part.find("..") != std::string::npos) return false;
        start = end + 1;
    }
    return true;
}

std::string gbkToUtf8(const std::string& text) {
    // UTF-16 is the intermediate step between the two code pages.
    return utf16ToMultiByte(multiByteToUtf16(text, platform::kCodePageGbk), platform::kCodePageUtf8);
}
