// libFuzzer target: one block from the relay server's control connection
// through the control parser, and the address parser on the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "api/relay_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    const RelayControlBlock parsed = parseRelayControlBlock(block);
    if (parsed.addressNotice.size() + 3 > size && parsed.hasAddressNotice) std::abort();
    if (parsed.addressNotice.find('\0') != std::string::npos) std::abort();
    if (!parsed.hasAddressNotice && !parsed.addressNotice.empty()) std::abort();
    if (!parsed.hasSessionRequest && parsed.sessionPort != 0) std::abort();
    // Packing what was parsed gives a block that parses the same.
    if (parsed.hasAddressNotice && !parsed.hasSessionRequest &&
        parseRelayControlBlock(packRelayAddressNotice(parsed.addressNotice)).addressNotice != parsed.addressNotice)
        std::abort();
    const std::string address = relayServerAddressFrom(block);
    if (address != block && address != kDefaultRelayServerAddress) std::abort();
    return 0;
}
