// HttpConnection: the response side, its single send and file serving.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "api/http_connection.h"
#include "api/socket_object.h"
#include "platform/files.h"

namespace {

// Where redirect() sends a client: the program's own help page.
constexpr const char* kRedirectAddress = "http://127.0.0.1:8088/help";

struct TypeRow {
    const char* extension;
    const char* type;
};

// Sent as listed, also where a registered name differs (mp4, jpg, mp3).
constexpr TypeRow kContentTypes[] = {
    {"css", "text/css"},
    {"rar", "application/x-rar-compressed"},
    {"mp4", "video/x-msvideo"},
    {"png", "image/png"},
    {"jpg", "image/jpg"},
    {"gif", "image/gif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mpg", "video/mpeg"},
    {"mp3", "audio/mp3"},
    {"js", "application/javascript"},
    {"xml", "text/xml"},
    {"swf", "application/x-shockwave-flash"},
    {"avi", "video/x-msvideo"},
    {"exe", "application/x-msdownload"},
};

// The comparison is exact, so "png" finds its row and "PNG" does not. A path without an extension,
// such as "help" or "api", gets "text/html".
std::string contentTypeFor(const std::string& extension) {
    for (const TypeRow& row : kContentTypes) {
        if (extension == row.extension) return row.type;
    }
    return "text/html";
}

// A CR or LF in a caller's text would start a header line of its own.
std::string oneLine(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

// Leading decimal digits, a fraction dropped; 0 when the piece holds no number.
std::int64_t rangeNumber(const std::string& piece) {
    std::size_t i = 0;
    while (i < piece.size() && piece[i] == ' ') ++i;
    if (i < piece.size() && piece[i] == '+') ++i;
    std::int64_t value = 0;
    // Below this limit, value * 10 + 9 still fits in 64 bits. Once the limit is reached further
    // digits are skipped, so an overlong number stays very large instead of overflowing.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        if (value < kLimit) value = value * 10 + (piece[i] - '0');
    }
    return value;
}

// "0-99" gives "0" and "99". An empty text gives no pieces at all, which sendFile takes as a
// request for the whole file.
std::vector<std::string> rangePieces(const std::string& rangeText) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t p = rangeText.find('-'); p != std::string::npos; p = rangeText.find('-', start)) {
        pieces.push_back(rangeText.substr(start, p - start));
        start = p + 1;
    }
    // "4-" is one piece: an empty piece at the end does not count.
    if (start < rangeText.size()) pieces.push_back(rangeText.substr(start));
    return pieces;
}

}  // namespace

void HttpConnection::sendResponse() {
    if (responseSent) return;
    // Set even when there is no socket, so the head is completed once and the destructor cannot
    // send a second response after a streamed file.
    responseSent = true;
    if (statusLine.empty()) statusLine = "HTTP/1.1 200 OK";
    if (contentTypeLine.empty()) {
        // The type follows from the requested path, not from what was written to the body. This
        // must run before the head is joined below.
        setContentType(contentTypeFor(getExtension()));
        if (contentLength > 0) addHeader("Content-Length", std::to_string(contentLength));
    }
    if (clientSocket <= 0) return;
    // Each extra header already ends in CR LF, so the additional "\r\n" forms the blank line that
    // separates head and body.
    sockets.sendBytes(clientSocket, statusLine + "\r\n" + contentTypeLine + "\r\n" + extraHeaders + "\r\n" +
                                        responseBody);
}

void HttpConnection::setContentType(const std::string& type) {
    contentTypeLine = "Content-Type: " + oneLine(type);
}

void HttpConnection::setStatus(const std::string& status) {
    statusLine = "HTTP/1.1 " + oneLine(status);
}

void HttpConnection::setCookie(const std::string& name, const std::string& value) {
    addHeader("Set-Cookie", name + "=" + value + "; path=/");
}

void HttpConnection::addHeader(const std::string& name, const std::string& value) {
    extraHeaders += oneLine(name) + ": " + oneLine(value) + "\r\n";
}

void HttpConnection::writeText(const std::string& text) {
    responseBody += text;
    // Counts bytes, not characters, as Content-Length requires; a GBK text of two Chinese
    // characters adds 4.
    contentLength += static_cast<std::int64_t>(text.size());
}

void HttpConnection::writeBytes(const std::string& bytes) {
    responseBody += bytes;
    contentLength += static_cast<std::int64_t>(bytes.size());
}

// Answers kept in the body get their one "Content-Length" line from
// sendResponse; the streamed ones send it with the head here.
void HttpConnection::sendFile(const std::string& path) {
    if (!staysUnderRoot(path)) return;
    platform::FileReader file;
    if (!file.open(webRoot + path)) return;
    const std::int64_t length = file.length();
    if (length < 0) return;
    // "bytes=0-99" is reduced to "0-99". Without a Range header the result is empty and the file
    // is served whole.
    const std::vector<std::string> pieces = rangePieces(bytesBetween(getHeader("Range"), "=", "\r"));
    const std::string total = std::to_string(length);
    // Returns false without a socket or after a failed send, which ends the streaming loops below.
    auto sendBlock = [&](const std::string& block) {
        return clientSocket > 0 && sockets.sendBytes(clientSocket, block);
    };

    if (pieces.empty()) {
        if (static_cast<std::uint64_t>(length) > kFileBlock) {
            // Streamed bytes bypass writeBytes, so contentLength stays 0 and sendResponse adds no
            // second length line. The headers must be complete before sendResponse, and the head
            // must go out before the first block.
            addHeader("Content-Length", total);
            addHeader("Accept-Ranges", "bytes");
            sendResponse();
            for (;;) {
                std::string block = file.read(kFileBlock);
                if (block.empty() || !sendBlock(block)) break;
            }
        } else {
            addHeader("Accept-Ranges", "bytes");
            // A file of up to kFileBlock bytes stays in the body and leaves with the head in the
            // single send.
            writeBytes(file.read(static_cast<std::size_t>(length)));
        }
        return;
    }
    if (pieces.size() > 2) return;  // several ranges in one line are not served

    const std::int64_t first = rangeNumber(pieces[0]);
    // An open range such as "4-" runs to the last byte: in a file of 100 bytes, last is 99.
    std::int64_t last = pieces.size() == 2 ? rangeNumber(pieces[1]) : length - 1;
    // With 100 bytes, "100-" starts past the end and "9-5" runs backwards, so both get 416. An
    // empty file has no valid first byte, so every range on it ends here too.
    if (first >= length || last < first) {
        setStatus("416 Range Not Satisfiable");
        addHeader("Content-Range", "bytes */" + total);
        return;
    }
    // A range may end beyond the file: "90-200" of 100 bytes becomes 90 to 99. This has to follow
    // the check above, which ensures that first lies inside the file.
    last = std::min(last, length - 1);
    setStatus("206 Partial Content");

    if (pieces.size() == 1) {
        // An open range answers with at most one block; the client asks on from there.
        file.seek(first);
        std::string block = file.read(kFileBlock);
        // Computed from the bytes really read: "0-" on a file of 5000000 bytes reads 2097152 and
        // reports the range 0-2097151.
        const std::int64_t end = first + static_cast<std::int64_t>(block.size()) - 1;
        addHeader("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(end) + "/" + total);
        writeBytes(block);
        return;
    }

    // Both ends are inclusive, hence the 1: "0-99" is 100 bytes.
    const std::int64_t count = last - first + 1;
    const std::string contentRange = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + total;
    file.seek(first);
    if (static_cast<std::uint64_t>(count) > kFileBlock) {
        addHeader("Content-Length", std::to_string(count));
        addHeader("Content-Range", contentRange);
        addHeader("Keep-Alive", "timeout=5, max=100");
        sendResponse();
        for (std::int64_t remaining = count; remaining > 0;) {
            // The last read is cut to what remains, so no byte after the requested range is sent.
            // Counting down by the block's real size keeps this right when a read returns less
            // than asked.
            std::string block = file.read(static_cast<std::size_t>(std::min<std::int64_t>(remaining, kFileBlock)));
            if (block.empty() || !sendBlock(block)) break;
            remaining -= static_cast<std::int64_t>(block.size());
        }
    } else {
        addHeader("Content-Range", contentRange);
        addHeader("Keep-Alive", "timeout=5, max=100");
        writeBytes(file.read(static_cast<std::size_t>(count)));
    }
}

// The argument is ignored and the target is fixed. Nothing is sent yet; the status and header wait
// for sendResponse.
void HttpConnection::redirect(const std::string&) {
    setStatus("302 Temporary Redirect");
    addHeader("Location", kRedirectAddress);
}

std::string bytesBetween(const std::string& data, const std::string& left, const std::string& right) {
    if (left.empty()) return {};
    std::size_t p = data.find(left);
    if (p == std::string::npos) return {};
    std::size_t start = p + left.size();
    // The piece also ends at a second left: "a=b=c" with "=" gives "b".
    std::size_t next = data.find(left, start);
    std::string piece = data.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (right.empty()) return piece;
    // When right does not occur, find returns npos and substr keeps the whole piece, so a header
    // value without "\r" comes back uncut.
    return piece.substr(0, piece.find(right));
}
