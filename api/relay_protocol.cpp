/*
 * Reads and builds the small marked blocks of the relay's control connection and checks the
 * address setting the client dials. Each block starts with a three-byte mark whose last byte tells
 * the kinds apart; the parser strips or tests that mark and leaves the port text to
 * relayDecimalPrefix. All functions are pure, so threads can call them without a lock.
 */
#include "api/relay_protocol.h"

#include <climits>

namespace {

// The explicit length keeps the zero byte, at which a plain literal would end after two.
constexpr std::string_view kNoticeMark("\x01\x01\x00", 3);
constexpr std::string_view kSessionMark("\x01\x01\x01", 3);

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

RelayControlBlock parseRelayControlBlock(std::string_view block) {
    RelayControlBlock parsed;
    if (block.substr(0, 3) == kNoticeMark) {
        block.remove_prefix(3);
        parsed.hasAddressNotice = true;
        parsed.addressNotice = std::string(block.substr(0, block.find('\0')));
    }
    // After a notice, block already starts behind its mark. The bytes 01 01 00 01 01 01 "80"
    // therefore set both flags, with port 80.
    if (block.substr(0, 3) == kSessionMark) {
        parsed.hasSessionRequest = true;
        parsed.sessionPort = relayDecimalPrefix(block.substr(3));
    }
    return parsed;
}

std::string relayHeartbeat() {
    return std::string(kSessionMark);
}

std::string packRelayAddressNotice(std::string_view text) {
    return std::string(kNoticeMark) + std::string(text);
}

std::string packRelaySessionRequest(std::string_view portText) {
    return std::string(kSessionMark) + std::string(portText);
}

int relayDecimalPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Saturate instead of overflowing; such a port is unreachable anyway.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    // A saturated value is INT_MAX + 1, whose negative is exactly INT_MIN, so "-9999999999" gives
    // INT_MIN.
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool isDottedIPv4(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t start = i;
        int value = 0;
        while (i < text.size() && isDigit(text[i]) && i - start < 3) value = value * 10 + (text[i++] - '0');
        if (i == start || value > 255) return false;
        // The loop stops after three digits: "1234" leaves the 4 here and is refused.
        if (i < text.size() && isDigit(text[i])) return false;
        // inet_addr reads a leading zero as octal: "010" would be 8.
        if (i - start > 1 && text[start] == '0') return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

std::string relayServerAddressFrom(std::string_view setting) {
    return isDottedIPv4(setting) ? std::string(setting) : std::string(kDefaultRelayServerAddress);
}
