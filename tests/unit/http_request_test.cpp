// The reading side of HttpConnection, the chunk split and the argument block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/arg_block.h"
#include "api/http_connection.h"
#include "api/http_server.h"
#include "tests/support/http_test_support.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct RequestLineCase {
    const char* name;
    std::string header;
    std::string method, path;
    // Also holds names that must be absent, with "" as the value, since getQueryParam answers ""
    // for both an unknown and an empty parameter.
    Pairs params;  // getQueryParam(first) must give second
};

TEST(HttpRequest, RequestLineAndQuery) {
    // The path ends at the question mark or at " HTTP/", while the query needs " HTTP/" as its
    // end. So "GET /x?y=1" still gives the path x but no y, and "GET /x" gives neither. A target
    // that ends in a slash, such as /docs/, leaves an empty path.
    const RequestLineCase cases[] = {
        {"api call", "GET /api?method=start&id=abc HTTP/1.1", "GET", "api", {{"method", "start"}, {"id", "abc"}}},
        {"no query", "GET /help HTTP/1.1", "GET", "help", {{"method", ""}}},
        {"root is emptied", "GET / HTTP/1.1", "GET", "", {}},
        {"folder is emptied", "GET /docs/ HTTP/1.1", "GET", "", {}},
        {"value keeps later =", "GET /x?a=b=c&flag&id= HTTP/1.1", "GET", "x", {{"a", "b=c"}, {"flag", ""}, {"id", ""}}},
        {"names ignore case", "GET /api?METHOD=start HTTP/1.1", "GET", "api", {{"method", "start"}, {"Method", "start"}}},
        {"first duplicate wins", "GET /a?id=1&id=2 HTTP/1.1", "GET", "a", {{"id", "1"}}},
        {"values not decoded", "GET /a?id=a%20b+c HTTP/1.1", "GET", "a", {{"id", "a%20b+c"}}},
        {"path not decoded", "GET /a%20b HTTP/1.1", "GET", "a%20b", {}},
        {"query needs the version", "GET /x?y=1", "GET", "x", {{"y", ""}}},
        {"path needs the version", "GET /x", "GET", "", {}},
        {"version is upper case only", "GET /x http/1.1", "GET", "", {}},
        {"no blank: all target", "GET", "", "", {}},
        {"query at the start", "GET ?a=1 HTTP/1.1", "GET", "", {{"a", "1"}}},
        {"method kept as sent", "post /x HTTP/1.0", "post", "x", {}},
        {"empty header", "", "", "", {{"method", ""}}},
        // 0x81 0x41 and 0x81 0x61 are two GBK characters, not one in two cases.
        {"GBK second bytes keep their case", "GET /a?\x81\x41=1 HTTP/1.1", "GET", "a", {{"\x81\x41", "1"}, {"\x81\x61", ""}}},
        {"GBK text in the query", "GET /api?id=雷电1 HTTP/1.1", "GET", "api", {{"ID", "雷电1"}}},
    };
    for (const auto& c : cases) {
        // A fresh connection for each case keeps parsed values from leaking into the next one. The
        // sockets are declared first because the connection uses them until its release.
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        // The arguments are the header, the body and the web root; the last two are empty because
        // these cases read the request line alone.
        connection.parseRequest(c.header, "", "");
        EXPECT_EQ(connection.getMethod(), c.method) << c.name;
        EXPECT_EQ(connection.getPath(), c.path) << c.name;
        for (const auto& [name, value] : c.params) EXPECT_EQ(connection.getQueryParam(name), value) << c.name << ": " << name;
    }
}

struct HeaderCase {
    const char* name;
    std::string header;
    Pairs headers;  // getHeader
    Pairs cookies;  // getCookie
};

TEST(HttpRequest, HeaderLinesAndCookies) {
    // The first line is taken as the request line and never as a header, so the cases put it in
    // front. The last case leaves it out, and its "Host: x" is therefore not found.
    const std::string line = "GET /a HTTP/1.1\r\n";
    // Name and value are split at colon plus blank, and a second such separator ends the value:
    // "X-A: b: c" gives b. Blanks beyond the separator stay, so "A:  x " keeps one on either side
    // of x. Cookie items are split at semicolon plus blank and then at the equals sign, again
    // untrimmed, so "b = 2" is the name "b " with the value " 2".
    const HeaderCase cases[] = {
        {"plain line, name ignores case", line + "Host: example", {{"host", "example"}, {"HOST", "example"}}, {}},
        {"value ends at a second separator", line + "X-A: b: c", {{"X-A", "b"}}, {}},
        {"no blank after the colon is ignored", line + "Host:example", {{"Host", ""}}, {}},
        {"first duplicate wins", line + "A: 1\r\nA: 2", {{"a", "1"}}, {}},
        {"not trimmed", line + "A:  x ", {{"A", " x "}}, {}},
        {"Cookie line is not a header",
         line + "Cookie: a=1; b = 2",
         {{"Cookie", ""}},
         {{"a", "1"}, {"b ", " 2"}, {"b", ""}}},
        {"cookie items without = are skipped", line + "Cookie: x; y=; =z", {}, {{"x", ""}, {"y", ""}, {"", "z"}}},
        {"cookie names are case-sensitive", line + "Cookie: Sid=1", {}, {{"sid", ""}, {"Sid", "1"}}},
        {"cookie in small letters is a header", line + "cookie: a=1", {{"Cookie", "a=1"}}, {{"a", ""}}},
        {"request line is not a header", "Host: x", {{"Host", ""}}, {}},
    };
    for (const auto& c : cases) {
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        connection.parseRequest(c.header, "", "");
        for (const auto& [name, value] : c.headers) EXPECT_EQ(connection.getHeader(name), value) << c.name << ": " << name;
        for (const auto& [name, value] : c.cookies) EXPECT_EQ(connection.getCookie(name), value) << c.name << ": " << name;
    }
}

TEST(HttpRequest, ExtensionOfThePath) {
    ScratchFolder scratch;
    // The folder must really exist: getExtension asks the disk, and without the folder the name
    // would be treated like any other with a dot.
    scratch.makeFolder("site.d");
    // The extension is what follows the dot, in the case it was sent and across a slash, so
    // "a.b/c" gives "b/c".
    const struct {
        std::string path;
        std::string extension;
    } cases[] = {
        {"favicon.ico", "ico"},
        {"api", ""},
        {"a.PNG", "PNG"},
        {"a.b/c", "b/c"},
        {scratch.path + "/site.d", ""},  // an existing folder has none, whatever its dots
    };
    for (const auto& c : cases) {
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        connection.parseRequest("GET /" + c.path + " HTTP/1.1", "", "");
        EXPECT_EQ(connection.getExtension(), c.extension) << c.path;
    }
}

TEST(HttpRequest, WebRootTakesEitherSeparatorWithOrWithoutTheLastOne) {
    ScratchFolder scratch;
    scratch.makeFolder("www");
    scratch.write("www/f.txt", "x");
    // The first spelling lacks the last separator. Joined without adding one, the path would end
    // in "wwwf.txt" and the file would not be found.
    const std::string roots[] = {scratch.path + "\\www", scratch.path + "/www/", scratch.path + "\\www\\"};
    for (const std::string& root : roots) {
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        connection.parseRequest("GET /f.txt HTTP/1.1", "", root);
        EXPECT_TRUE(connection.isFile()) << root;
        EXPECT_FALSE(connection.isDirectory()) << root;
    }
}

// A request path is joined to the web root and handed to the file system;
// out of the root it must never get there (on Windows \\host\share would
// open a connection to that host). Each bad path names something that exists
// outside the root, so a probe made anyway shows.
TEST(HttpRequest, PathsOutOfTheWebRootAreNeverProbed) {
    ScratchFolder scratch;
    scratch.makeFolder("root");
    scratch.makeFolder("root/sub");
    scratch.makeFolder("outside");
    scratch.write("root/ok.txt", "k");
    // Both sub and outside hold a b.html and neither holds an a.html; the default document cases
    // at the end rely on this.
    scratch.write("root/sub/b.html", "b");
    scratch.write("outside/b.html", "b");
    scratch.write("secret.txt", "s");
    const std::string root = scratch.path + "/root";
    std::string rooted = scratch.absolutePath() + "/outside";
    // "C:/x/outside" becomes "/x/outside", which is still absolute but names no drive. A path
    // without a drive letter stays as it is.
    if (rooted.size() > 1 && rooted[1] == ':') rooted.erase(0, 2);  // the same folder on the current drive
    // The first three rows are allowed and show that the probes do find things; the others must be
    // refused. "sub/../../outside" goes down one folder and up two, so it ends above the root
    // although it starts inside. Windows drops dots and blanks at the end of a name, so "..." and
    // ".. " have to be refused like "..". With an empty root a relative path is allowed, an
    // absolute one is not.
    const struct {
        std::string root, path;
        bool directory, file;
    } cases[] = {
        {root, "sub", true, false},
        {root, "ok.txt", false, true},
        {"", scratch.path + "/outside", true, false},
        {root, "../outside", false, false},
        {root, "sub/../../outside", false, false},
        {root, "..\\outside", false, false},
        {root, ".../outside", false, false},
        {root, ".. /outside", false, false},
        {root, "../secret.txt", false, false},
        {"", scratch.absolutePath() + "/outside", false, false},
        {"", rooted, false, false},
        {"", "/" + scratch.absolutePath() + "/outside", false, false},
    };
    for (const auto& c : cases) {
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        // The slash before the path belongs to the request line and is not part of the path, so
        // the row with a further "/" yields a path that itself begins with a slash.
        connection.parseRequest("GET /" + c.path + " HTTP/1.1", "", c.root);
        // The path must arrive as it was sent. Otherwise a refused row could pass merely because
        // the parser had altered the path.
        ASSERT_EQ(connection.getPath(), c.path);
        EXPECT_EQ(connection.isDirectory(), c.directory) << c.root << " + " << c.path;
        EXPECT_EQ(connection.isFile(), c.file) << c.root << " + " << c.path;
    }

    // Default documents are probed in turn; out of the root none is, and the first is named.
    const struct {
        std::string dir, document;
    } folders[] = {
        {"sub/", "sub/b.html"},
        {"", "a.html"},
        {"../outside/", "../outside/a.html"},
        {"..\\outside/", "..\\outside/a.html"},
    };
    for (const auto& f : folders) {
        RecordingSockets sockets;
        HttpConnection connection(sockets);
        connection.parseRequest("GET / HTTP/1.1", "", root);
        // The order counts: a.html is tried before b.html. In "sub/" the first is missing and the
        // second exists, so b.html is chosen. The root has neither, so the first name is the
        // answer. "../outside/" does have a b.html, and getting a.html there proves that the
        // folder was not looked into.
        connection.setDefaultDocuments({"a.html", "b.html"});
        std::string dir = f.dir;
        EXPECT_EQ(connection.resolveDefaultDocument(dir), f.document) << f.dir;
    }
}

TEST(HttpRequest, FormFields) {
    RecordingSockets sockets;
    HttpConnection connection(sockets);
    // Fields are split at the ampersand and then at their first equals sign, so b keeps "x=y" and
    // c is empty. Unlike query names, field names keep their case: a and A are two fields.
    connection.parseRequest("POST /f HTTP/1.1", "a=1&b=x=y&c&A=2", "");
    EXPECT_EQ(connection.getFormField("a", "", false), "1");
    EXPECT_EQ(connection.getFormField("b", "", false), "x=y");
    EXPECT_EQ(connection.getFormField("c", "", false), "");
    EXPECT_EQ(connection.getFormField("A", "", false), "2");

    HttpConnection gbk(sockets);
    gbk.parseRequest("POST /f HTTP/1.1", "k=值", "");
    // The body is GBK text here, and with the last argument true the value comes back in the named
    // charset, as the three UTF-8 bytes of the character. The next connection goes the other way.
    EXPECT_EQ(gbk.getFormField("k", "utf8", true), "\xe5\x80\xbc");
    HttpConnection utf8(sockets);
    utf8.parseRequest("POST /f HTTP/1.1", "k=\xe5\x80\xbc", "");
    EXPECT_EQ(utf8.getFormField("k", "gbk", true), "值");
}

struct ChunkCase {
    const char* name;
    std::string chunk;
    // The host shows that the header part was still parsed when a body follows it.
    std::string path, body, host;
};

TEST(HttpRequest, ChunkSplitsAtTheFirstBlankLine) {
    const ChunkCase cases[] = {
        {"no body", "GET /a HTTP/1.1\r\nHost: h\r\n\r\n", "a", "", "h"},
        {"body after the blank line", "POST /a HTTP/1.1\r\nHost: h\r\n\r\nx=1", "a", "x=1", "h"},
        {"second blank line stays in the body", "POST /a HTTP/1.1\r\n\r\nx\r\n\r\ny", "a", "x\r\n\r\ny", ""},
        {"no blank line: all header", "GET /a HTTP/1.1\r\nHost: h", "a", "", "h"},
        {"empty chunk", "", "", "", ""},
    };
    for (const auto& c : cases) {
        ArgBlock block = packArgBlock({packInt(42), packBytes(c.chunk), packInt(static_cast<int>(c.chunk.size()))});
        RecordingSockets sockets;
        {
            HttpConnection connection(sockets);
            parseRequestBlock(block, connection, "");
            EXPECT_EQ(connection.getPath(), c.path) << c.name;
            EXPECT_EQ(connection.getBodyBytes(), c.body) << c.name;
            EXPECT_EQ(connection.getHeader("Host"), c.host) << c.name;
        }
        // The socket of the chunk is the one the release answers on and closes.
        EXPECT_EQ(sockets.closes, std::vector<int>{42}) << c.name;
    }
}

TEST(ArgBlock, ElementsByNumber) {
    // Elements are numbered from 1. The explicit length 3 keeps the zero byte, at which a plain
    // literal would end.
    ArgBlock block = packArgBlock({packInt(7), packBytes(std::string("a\0b", 3)), packInt(-1)});
    EXPECT_EQ(unpackInt(block, 1), 7);
    EXPECT_EQ(unpackBytes(block, 2, 3), std::string("a\0b", 3));
    EXPECT_EQ(unpackBytes(block, 2, 1), "a");
    EXPECT_EQ(unpackInt(block, 3), -1);
    // Out of the layout: nothing, and never a read past an element.
    EXPECT_EQ(unpackInt(block, 0), 0);
    // The block has three elements, so 0 and 4 are the nearest numbers outside it on either side.
    EXPECT_EQ(unpackInt(block, 4), 0);
    // The wanted length is cut to what the element holds: 1000 gives its three bytes, and a
    // negative length gives none.
    EXPECT_EQ(unpackBytes(block, 2, 1000), std::string("a\0b", 3));
    EXPECT_EQ(unpackBytes(block, 2, -5), "");
    EXPECT_EQ(unpackBytes(block, 9, 3), "");
    // Released elements read as empty.
    EXPECT_EQ(unpackBytes(block, 2, 3, true), std::string("a\0b", 3));
    // The read with true as its last argument still returned the value and released the element
    // afterwards, so the same read now finds nothing. For a number that means 0.
    EXPECT_EQ(unpackBytes(block, 2, 3), "");
    EXPECT_EQ(unpackInt(block, 1, true), 7);
    EXPECT_EQ(unpackInt(block, 1), 0);
}

}  // namespace
