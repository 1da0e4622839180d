// Bounded random requests through the parser, the response and percentDecode,
// checking what must hold for any input. The fuzz target explores further;
// this run is fixed-seed so CI failures reproduce.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "api/arg_block.h"
#include "api/http_connection.h"
#include "api/percent_decode.h"
#include "tests/support/http_test_support.h"

namespace {

// Pieces that steer the parser into its branches, plus random bytes.
const char* const kPieces[] = {"GET",     " ",      "/",      "?",  "&",  "=",       "%",    "%4",   "+",
                               " HTTP/",  "1.1",    "\r\n",   ": ", ":",  "Cookie",  "cookie", ";",  "Range",
                               "bytes=",  "-",      ",",      ".",  "..", "\\",      "ico",  "\r\n\r\n", "\r",
                               "\n",      "\x81",   "雷电",   "\0", "api", "method", "Host"};

// Joins 0 to maxParts parts; about one in four is a random byte, the others come from kPieces. The
// generator is taken by reference and carries on from call to call, so adding, dropping or
// reordering a call changes the input of the rounds after it.
std::string randomText(std::mt19937& random, int maxParts) {
    std::string text;
    int parts = std::uniform_int_distribution<int>(0, maxParts)(random);
    for (int i = 0; i < parts; ++i) {
        if (random() % 4 == 0) {
            text += static_cast<char>(random() & 0xFF);
        } else {
            const char* piece = kPieces[random() % std::size(kPieces)];
            // Read as a C string, the "\0" piece is empty and would add nothing, so it is turned
            // into a string of one zero byte.
            text += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
        }
    }
    return text;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search goes on one byte after each hit, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++count;
    return count;
}

TEST(HttpRandomInput, ResponsesStayWellFormed) {
    ScratchFolder scratch;
    scratch.write("f.bin", "0123456789");
    std::mt19937 random(20240601);
    for (int round = 0; round < 20000; ++round) {
        const std::string chunk = randomText(random, 40);
        const std::string written = randomText(random, 3);
        RecordingSockets sockets;
        {
            ArgBlock block = packArgBlock({packInt(3), packBytes(chunk), packInt(static_cast<int>(chunk.size()))});
            HttpConnection connection(sockets);
            parseRequestBlock(block, connection, scratch.path);
            connection.getExtension();
            connection.getQueryParam(randomText(random, 2));
            connection.getHeader(randomText(random, 2));
            connection.getCookie(randomText(random, 2));
            connection.getFormField(randomText(random, 2), "utf8", true);
            connection.writeText(written);
            if (round % 3 == 0) connection.sendFile("f.bin");
            if (round % 3 == 1) connection.sendFile(randomText(random, 4));
        }
        ASSERT_EQ(sockets.sends.size(), 1u) << chunk;
        const std::string& sent = sockets.sends[0];
        ASSERT_EQ(sent.compare(0, 9, "HTTP/1.1 "), 0) << chunk;
        const std::size_t end = sent.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << chunk;
        const std::string head = sent.substr(0, end + 2);
        const std::string body = sent.substr(end + 4);
        // The head holds only the lines the connection made: one per CR LF, none injected.
        EXPECT_EQ(countOf(head, "\n"), countOf(head, "\r\n")) << chunk;
        EXPECT_LE(countOf(head, "Content-Length: "), 1u) << chunk;
        if (body.size() > 0) {
            EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
                << chunk;
        }
        EXPECT_EQ(body.compare(0, written.size(), written), 0) << chunk;
        EXPECT_EQ(sockets.closes, std::vector<int>{3});
    }
}

TEST(HttpRandomInput, PercentDecodeNeverGrowsOrYieldsZeros) {
    std::mt19937 random(7);
    for (int round = 0; round < 50000; ++round) {
        const std::string text = randomText(random, 12);
        const std::string decoded = percentDecode(text);
        ASSERT_LE(decoded.size(), text.size()) << text;
        ASSERT_EQ(decoded.find('\0'), std::string::npos) << text;
        if (text.find('%') == std::string::npos) {
            // Without a percent sign decoding changes no byte, a plus included, but the text ends
            // at its first zero byte. If there is none, find gives npos and substr takes the whole
            // text.
            ASSERT_EQ(decoded, text.substr(0, text.find('\0'))) << text;
        }
        // The result is not compared; this call only puts the other mode through the same input.
        percentDecode(text, true);
    }
}

}  // namespace
