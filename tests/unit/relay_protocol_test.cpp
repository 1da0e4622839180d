/*
 * Runs the relay's text protocol helpers over literal inputs: reading an address notice and a
 * session request out of a control block, packing those two messages, taking a leading decimal
 * number, and choosing the server address from a setting. The tables list an input beside its
 * expected result, and a failure prints the row's name or input. The tests share no state, so they
 * can run in any order.
 */
#include "api/relay_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(RelayControlBlock, Cases) {
    const struct {
        const char* name;
        // Rows with a zero byte need the s suffix: it keeps the literal's full length, while a
        // plain literal would stop at the first zero and lose the mark's third byte. Literals are
        // split after a hex escape because the escape would otherwise swallow the digits that
        // follow it.
        std::string block;
        bool notice;
        std::string noticeText;
        bool session;
        int port;
    } cases[] = {
        {"address notice", "\x01\x01\x00"s "40001", true, "40001", false, 0},
        {"notice text ends at a zero byte", "\x01\x01\x00"s "40001\0junk"s, true, "40001", false, 0},
        {"notice with GBK text", "\x01\x01\x00"s "映射1", true, "映射1", false, 0},
        {"empty notice", "\x01\x01\x00"s, true, "", false, 0},
        {"notice of only a zero byte", "\x01\x01\x00\x00"s, true, "", false, 0},
        {"session request", "\x01\x01\x01" "8081", false, "", true, 8081},
        {"session without a number asks for port 0", "\x01\x01\x01", false, "", true, 0},
        {"session with text after the number", "\x01\x01\x01" "8081abc", false, "", true, 8081},
        {"session with a fraction is truncated", "\x01\x01\x01" "8081.9", false, "", true, 8081},
        {"session with letters first", "\x01\x01\x01" "x8081", false, "", true, 0},
        {"session with a huge number saturates", "\x01\x01\x01" "99999999999999999999", false, "", true, 2147483647},
        // After a notice's mark the rest is looked at again for a session mark.
        {"notice followed by a session mark", "\x01\x01\x00\x01\x01\x01" "7000"s, true, "\x01\x01\x01" "7000", true,
         7000},
        {"session mark then notice mark is only a session", "\x01\x01\x01\x01\x01\x00"s, false, "", true, 0},
        {"block beginning 02", "\x02\x01\x00" "40001"s, false, "", false, 0},
        {"two bytes", "\x01\x01", false, "", false, 0},
        {"one byte", "\x01", false, "", false, 0},
        {"empty block", "", false, "", false, 0},
        {"heartbeat-like 01 01 02", "\x01\x01\x02" "1", false, "", false, 0},
    };
    for (const auto& c : cases) {
        const RelayControlBlock parsed = parseRelayControlBlock(c.block);
        EXPECT_EQ(parsed.hasAddressNotice, c.notice) << c.name;
        EXPECT_EQ(parsed.addressNotice, c.noticeText) << c.name;
        // Both flags can be true for one block: 01 01 00 01 01 01 7000 gives a seven-byte notice
        // text and also port 7000.
        EXPECT_EQ(parsed.hasSessionRequest, c.session) << c.name;
        EXPECT_EQ(parsed.sessionPort, c.port) << c.name;
    }
}

TEST(RelayControlBlock, PackedMessagesParseBack) {
    // The heartbeat has the same bytes as a session mark with no number behind it, which the table
    // above parses as a request for port 0.
    EXPECT_EQ(relayHeartbeat(), "\x01\x01\x01"s);
    // Packing and parsing are tied together here, so changing a mark on one side alone fails the
    // test.
    const RelayControlBlock notice = parseRelayControlBlock(packRelayAddressNotice("40001"));
    EXPECT_TRUE(notice.hasAddressNotice);
    EXPECT_EQ(notice.addressNotice, "40001");
    EXPECT_FALSE(notice.hasSessionRequest);
    const RelayControlBlock session = parseRelayControlBlock(packRelaySessionRequest("8081"));
    EXPECT_TRUE(session.hasSessionRequest);
    EXPECT_EQ(session.sessionPort, 8081);
    EXPECT_FALSE(session.hasAddressNotice);
}

// Leading spaces and one sign are accepted and reading stops at the first other character, so "1
// 2" gives 1 and " x1" gives 0. Values too large for an int stop at its limit.
TEST(RelayDecimalPrefix, Cases) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"8081", 8081}, {"  8081", 8081}, {"+12", 12},  {"-12", -12},  {"007", 7},
        {"", 0},        {"-", 0},         {" x1", 0},   {"1 2", 1},    {"-99999999999", -2147483648},
    };
    for (const auto& c : cases) EXPECT_EQ(relayDecimalPrefix(c.text), c.value) << '"' << c.text << '"';
}

// A setting that is not exactly four plain numbers from 0 to 255 falls back to 127.0.0.1. Nothing
// is trimmed, so one trailing space is enough for the fallback.
TEST(RelayServerAddress, OnlyDottedAddressesAreTaken) {
    const struct {
        const char* setting;
        const char* address;
    } cases[] = {
        {"10.1.2.3", "10.1.2.3"},
        {"255.255.255.255", "255.255.255.255"},
        {"0.0.0.0", "0.0.0.0"},
        {"", "127.0.0.1"},
        {"relay.example.com", "127.0.0.1"},
        {"10.1.2", "127.0.0.1"},
        {"10.1.2.3.4", "127.0.0.1"},
        {"10.1.2.256", "127.0.0.1"},
        {"10.1.2.3 ", "127.0.0.1"},
        {" 10.1.2.3", "127.0.0.1"},
        {"10..2.3", "127.0.0.1"},
        {"10.1.2.", "127.0.0.1"},
        {"10.1.2.1234", "127.0.0.1"},
        // inet_addr would read these as octal or hex: another address than typed.
        {"010.1.2.3", "127.0.0.1"},
        {"0x7f.0.0.1", "127.0.0.1"},
        {"-1.2.3.4", "127.0.0.1"},
    };
    // The quotes in the message make leading and trailing spaces visible.
    for (const auto& c : cases) EXPECT_EQ(relayServerAddressFrom(c.setting), c.address) << '"' << c.setting << '"';
}

}  // namespace
