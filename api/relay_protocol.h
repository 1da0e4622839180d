// The relay server's control connection: the blocks it sends and the one the
// client sends. There is no length field; every receive on the control
// connection is one whole block. Bytes are raw, texts GBK.
#pragma once

#include <string>
#include <string_view>

// Port of the control connection on the relay server.
constexpr int kRelayControlPort = 3333;
// The local API that tunnels lead to.
constexpr int kRelayLocalApiPort = 8088;
constexpr const char* kDefaultRelayServerAddress = "127.0.0.1";

// What one received block asks for. A block can carry both: the session part
// is looked for in what follows the notice's three bytes.
struct RelayControlBlock {
    bool hasAddressNotice = false;
    std::string addressNotice;  // up to the first zero byte
    bool hasSessionRequest = false;
    int sessionPort = 0;
};

RelayControlBlock parseRelayControlBlock(std::string_view block);

// The client's only message: 01 01 01.
std::string relayHeartbeat();
// What the relay server sends; the lab's stand-in and the tests use these.
std::string packRelayAddressNotice(std::string_view text);
std::string packRelaySessionRequest(std::string_view portText);

// The leading decimal number of text, fraction dropped, clamped to int; 0
// when text does not begin with one (blanks before it are skipped).
int relayDecimalPrefix(std::string_view text);

// Four decimal parts of 0 to 255 joined by dots, nothing else.
bool isDottedIPv4(std::string_view text);
// The relay server from its setting: kDefaultRelayServerAddress unless the
// value is a dotted address (names are never looked up).
std::string relayServerAddressFrom(std::string_view setting);
