// The response bytes of HttpConnection, its single send and file serving.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/http_connection.h"
#include "tests/support/http_test_support.h"

namespace {

// These lines follow Content-Type in the expected heads below; added headers and the length come
// after them.
const std::string kFixedLines = "X-Powered-By: NV/1.0\r\nServer: LTweb/1.0 (Windows)\r\n";
constexpr int kSocket = 5;

// What the release of a connection for request sends after build ran.
std::string responseFor(const std::string& request, const std::function<void(HttpConnection&)>& build,
                        const std::string& root = "") {
    // Declared outside the inner braces because the connection sends and closes through it while
    // being released, and the record is read after that.
    RecordingSockets sockets;
    {
        HttpConnection connection(sockets);
        connection.parseRequest(request, "", root);
        connection.setSocket(kSocket);
        // Runs after parsing, so what build sets, such as a status or a type, replaces what the
        // request led to.
        build(connection);
    }
    // Checked here, so each response test that goes through this helper also proves that its
    // socket is closed exactly once.
    EXPECT_EQ(sockets.closes, std::vector<int>{kSocket});
    return sockets.allSent();
}

TEST(HttpResponse, ReplyTextIsTenGbkBytes) {
    // The GBK bytes of 调用成功, so the source charset cannot hide a fault.
    const std::string reply = "1|\xb5\xf7\xd3\xc3\xb3\xc9\xb9\xa6";
    // Stops the test if the literal was compiled in another charset, since the comparison below
    // would then say nothing about the reply.
    ASSERT_EQ(std::string("1|调用成功"), reply);
    // Two bytes for "1|" and two for each of the four characters make the Content-Length of 10; in
    // UTF-8 the same text would take 14.
    EXPECT_EQ(responseFor("GET /api?method=start&id=x HTTP/1.1", [](HttpConnection& c) { c.writeText("1|调用成功"); }),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + kFixedLines + "Content-Length: 10\r\n\r\n" + reply);
}

struct ResponseCase {
    const char* name;
    std::string request;
    std::function<void(HttpConnection&)> build;
    std::string expected;
};

TEST(HttpResponse, Bytes) {
    // Ends after the fixed lines without the blank line, so that a case can add its own headers
    // before closing the head.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + kFixedLines;
    const ResponseCase cases[] = {
        {"empty body has no length", "GET /x HTTP/1.1", [](HttpConnection&) {}, head + "\r\n"},
        {"help page status has no reason", "GET /help HTTP/1.1",
         [](HttpConnection& c) {
             // The status is put after "HTTP/1.1 " just as given, so a bare number leaves the line
             // without a reason.
             c.setStatus("200");
             c.writeText("<p>");
         },
         "HTTP/1.1 200\r\nContent-Type: text/html\r\n" + kFixedLines + "Content-Length: 3\r\n\r\n<p>"},
        {"own type: no length", "GET /x HTTP/1.1",
         [](HttpConnection& c) {
             // With a type set by the caller no length is sent, and the end of the body shows only
             // by the closing of the connection.
             c.setContentType("text/plain");
             c.writeText("abc");
         },
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + kFixedLines + "\r\nabc"},
        {"added lines before the length", "GET /x HTTP/1.1",
         [](HttpConnection& c) {
             c.addHeader("A", "1");
             // The length 2 is given explicitly so that the leading zero byte is part of the body
             // and counted.
             c.writeBytes(std::string("\0z", 2));
         },
         head + "A: 1\r\nContent-Length: 2\r\n\r\n" + std::string("\0z", 2)},
        {"writes add up", "GET /x HTTP/1.1",
         [](HttpConnection& c) {
             // Text and bytes are appended to one body in call order, so the length covers both: 2
             // + 2 = 4.
             c.writeText("ab");
             c.writeBytes("cd");
         },
         head + "Content-Length: 4\r\n\r\nabcd"},
        {"cookie line", "GET /x HTTP/1.1", [](HttpConnection& c) { c.setCookie("s", "1"); },
         head + "Set-Cookie: s=1; path=/\r\n\r\n"},
        {"line breaks cannot start a header", "GET /x HTTP/1.1", [](HttpConnection& c) { c.addHeader("A", "1\r\nB: 2"); },
         head + "A: 1B: 2\r\n\r\n"},
        {"redirect", "GET /x HTTP/1.1", [](HttpConnection& c) { c.redirect("ignored"); },
         "HTTP/1.1 302 Temporary Redirect\r\nContent-Type: text/html\r\n" + kFixedLines +
             "Location: http://127.0.0.1:8088/help\r\n\r\n"},
        {"unparsable request", "", [](HttpConnection&) {}, head + "\r\n"},
    };
    // The line break case passes "1\r\nB: 2" as a value. CR and LF are taken out and the rest is
    // kept, which gives the single line "A: 1B: 2".
    for (const auto& c : cases) EXPECT_EQ(responseFor(c.request, c.build), c.expected) << c.name;
}

TEST(HttpResponse, ContentTypeFromThePath) {
    ScratchFolder scratch;
    // The folder has to exist for the last row: a folder has no extension, so its name must not
    // make it an image.
    scratch.makeFolder("pics.png");
    // The extension is looked up in the case it was sent, so a.PNG falls back to text/html while
    // a.png is an image.
    const struct {
        std::string path, type;
    } cases[] = {
        {"favicon.ico", "image/vnd.microsoft.icon"},
        {"a.PNG", "text/html"},
        {"a.png", "image/png"},
        {"clip.mp4", "video/x-msvideo"},
        {"x.jpg", "image/jpg"},
        {"s.mp3", "audio/mp3"},
        {"app.js", "application/javascript"},
        {"help", "text/html"},
        {"a.png/b", "text/html"},  // the extension is "png/b"
        {scratch.path + "/pics.png", "text/html"},
    };
    for (const auto& c : cases) {
        std::string sent = responseFor("GET /" + c.path + " HTTP/1.1", [](HttpConnection&) {});
        // Cutting at the first fixed line leaves the status and the type, and comparing the whole
        // rest also rules out a type with something appended.
        EXPECT_EQ(sent.substr(0, sent.find("\r\nX-")), "HTTP/1.1 200 OK\r\nContent-Type: " + c.type) << c.path;
    }
}

TEST(HttpResponse, SentOnceAtTheFirstSendResponse) {
    RecordingSockets sockets;
    {
        HttpConnection connection(sockets);
        connection.setSocket(kSocket);
        connection.writeText("a");
        // This call sends the response. The text written after it, the second call and the release
        // must add nothing to what went out; the release still closes the socket.
        connection.sendResponse();
        connection.writeText("late");
        connection.sendResponse();
    }
    ASSERT_EQ(sockets.sends.size(), 1u);
    // The end of the head followed by the single byte a shows that "late" did not get into the
    // body.
    EXPECT_EQ(sockets.sends[0].substr(sockets.sends[0].size() - 5), "\r\n\r\na");
    EXPECT_EQ(sockets.closes, std::vector<int>{kSocket});
}

TEST(HttpResponse, NoSocketNoSendNoClose) {
    RecordingSockets sockets;
    { HttpConnection connection(sockets); }
    EXPECT_TRUE(sockets.sends.empty());
    EXPECT_TRUE(sockets.closes.empty());
}

struct FileCase {
    const char* name;
    std::string rangeLine;  // "" for none
    std::string expected;
};

// The framework builds a new fixture for each test, so every test here starts with an empty
// scratch folder of its own.
class FileServing : public ::testing::Test {
protected:
    ScratchFolder scratch;
    std::string request(const std::string& rangeLine) {
        // The requested path f has no extension, so the type stays text/html whatever file
        // sendFile names. The range line, if there is one, follows as the only header.
        return "GET /f HTTP/1.1" + (rangeLine.empty() ? "" : "\r\n" + rangeLine);
    }
};

TEST_F(FileServing, SmallFileAndRanges) {
    scratch.write("ten.bin", "0123456789");
    const std::string plain = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + kFixedLines;
    const std::string partial = "HTTP/1.1 206 Partial Content\r\nContent-Type: text/html\r\n" + kFixedLines;
    const std::string refused = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Type: text/html\r\n" + kFixedLines;
    // Both ends of a range are included, so 2-5 is four bytes. An end past the file is cut: 8-20
    // of ten bytes becomes 8-9. A start of 10 equals the size and is refused, as is an end before
    // the start. Keep-Alive is added for a range with a given end and not for "4-".
    const FileCase cases[] = {
        {"whole file", "", plain + "Accept-Ranges: bytes\r\nContent-Length: 10\r\n\r\n0123456789"},
        {"closed range", "Range: bytes=2-5",
         partial + "Content-Range: bytes 2-5/10\r\nKeep-Alive: timeout=5, max=100\r\nContent-Length: 4\r\n\r\n2345"},
        {"open range", "Range: bytes=4-", partial + "Content-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789"},
        {"header name ignores case", "range: bytes=0-0",
         partial + "Content-Range: bytes 0-0/10\r\nKeep-Alive: timeout=5, max=100\r\nContent-Length: 1\r\n\r\n0"},
        {"several ranges: nothing added", "Range: bytes=0-1,5-6", plain + "\r\n"},
        {"no = in the value: whole file", "Range: 2-5", plain + "Accept-Ranges: bytes\r\nContent-Length: 10\r\n\r\n0123456789"},
        {"end past the file is cut", "Range: bytes=8-20",
         partial + "Content-Range: bytes 8-9/10\r\nKeep-Alive: timeout=5, max=100\r\nContent-Length: 2\r\n\r\n89"},
        {"start at the end", "Range: bytes=10-", refused + "Content-Range: bytes */10\r\n\r\n"},
        {"end before start", "Range: bytes=5-2", refused + "Content-Range: bytes */10\r\n\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(responseFor(request(c.rangeLine), [&](HttpConnection& conn) { conn.sendFile("ten.bin"); },
                              scratch.path),
                  c.expected)
            << c.name;
    }
}

TEST_F(FileServing, NothingForMissingFilesOrPathsOutOfTheRoot) {
    scratch.makeFolder("root");
    scratch.write("secret.txt", "s");
    scratch.write("root/ok.txt", "k");
    // A refused path gives the same bytes as a missing file: a plain 200 without length or body.
    const std::string nothing = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + kFixedLines + "\r\n";
    // secret.txt lies one level above the root, so a path that got through would show its content
    // in the response.
    const std::string paths[] = {"missing.bin", "../secret.txt", "..\\secret.txt", "x/../../secret.txt",
                                 "/" + scratch.path + "/secret.txt", "...\\secret.txt", "C:secret.txt", ""};
    for (const std::string& path : paths) {
        EXPECT_EQ(responseFor(request(""), [&](HttpConnection& c) { c.sendFile(path); }, scratch.path + "/root"),
                  nothing)
            << path;
    }
    // The counter-check: a file inside the same root is served, so the empty answers above are not
    // caused by a wrong root.
    EXPECT_NE(responseFor(request(""), [](HttpConnection& c) { c.sendFile("ok.txt"); }, scratch.path + "/root"),
              nothing);
}

TEST_F(FileServing, LargeAnswersGoOutInBlocks) {
    std::string content(5000000, '\0');
    // The pattern repeats after 251 bytes, which does not divide the block size of 2097152, so
    // swapped or shifted blocks would show in the comparison.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
    scratch.write("big.bin", content);
    const struct {
        const char* name;
        std::string rangeLine;
        std::string headLines;
        // The expected size of each send after the head. Two full blocks of 2097152 and the rest
        // of 805696 make 5000000; the range 1-2500000 has 2500000 bytes, one full block and
        // 402848.
        std::vector<std::size_t> blocks;
        // The offset in the file of the first body byte.
        std::size_t from;
    } cases[] = {
        {"whole file", "", "Content-Length: 5000000\r\nAccept-Ranges: bytes\r\n", {2097152, 2097152, 805696}, 0},
        {"closed range", "Range: bytes=1-2500000",
         "Content-Length: 2500000\r\nContent-Range: bytes 1-2500000/5000000\r\nKeep-Alive: timeout=5, max=100\r\n",
         {2097152, 402848},
         1},
    };
    for (const auto& c : cases) {
        RecordingSockets sockets;
        {
            HttpConnection connection(sockets);
            connection.parseRequest(request(c.rangeLine), "", scratch.path);
            connection.setSocket(kSocket);
            connection.sendFile("big.bin");
        }
        // The head goes out in a send of its own, hence one more than the blocks. The checks below
        // index into the sends, so a wrong count has to stop the test here.
        ASSERT_EQ(sockets.sends.size(), c.blocks.size() + 1) << c.name;
        const std::string& head = sockets.sends[0];
        // In these answers the length comes before the other lines, while a small file has it
        // last. Matching from the fixed lines to the blank line leaves no room for an extra
        // header.
        EXPECT_NE(head.find(kFixedLines + c.headLines + "\r\n"), std::string::npos) << c.name << "\n" << head;
        EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n") << c.name;
        std::string body;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(sockets.sends[i + 1].size(), c.blocks[i]) << c.name << " block " << i;
            body += sockets.sends[i + 1];
        }
        // Compared inside EXPECT_TRUE, so a failure does not print megabytes of content.
        EXPECT_TRUE(body == content.substr(c.from, body.size())) << c.name;
        EXPECT_EQ(sockets.sendSockets, std::vector<int>(c.blocks.size() + 1, kSocket)) << c.name;
    }
}

TEST(BytesBetween, Cases) {
    const struct {
        std::string data, left, right, expected;
    } cases[] = {
        {"bytes=100-199", "=", "\r", "100-199"},
        {"bytes=100-199\r", "=", "\r", "100-199"},
        {"a=1=2", "=", "\r", "1"},
        {"no marker", "=", "\r", ""},
        {"x=", "=", "\r", ""},
        {"x=\r1", "=", "\r", ""},
    };
    // The result starts after the first left marker and ends at the right marker, at a second left
    // marker or at the end of the data: "a=1=2" gives 1. Without a left marker, or with nothing
    // behind it, the result is empty.
    for (const auto& c : cases) EXPECT_EQ(bytesBetween(c.data, c.left, c.right), c.expected) << c.data;
}

}  // namespace
