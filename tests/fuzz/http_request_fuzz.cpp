// libFuzzer target: one received chunk through the request parser, the
// response and file serving (its Range line comes from the input), and the
// same bytes through percentDecode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/arg_block.h"
#include "api/http_connection.h"
#include "api/percent_decode.h"
#include "api/socket_object.h"
#include "platform/files.h"

namespace {

// Checks every send instead of making it.
class CheckingSockets : public SocketObject {
public:
    // Only the first send is checked: it must start with the status line and already hold the
    // blank line that ends the headers, so a response head split over two sends aborts.
    bool sendBytes(int, const std::string& bytes) override {
        if (first) {
            first = false;
            if (bytes.compare(0, 9, "HTTP/1.1 ") != 0 || bytes.find("\r\n\r\n") == std::string::npos) std::abort();
        }
        return true;
    }
    bool closeSocket(int) override { return true; }
    bool first = true;
};

}  // namespace

constexpr const char* kWebRoot = "/tmp/mnq_http_fuzz";

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::createFolder(kWebRoot);
    platform::writeWholeFile(std::string(kWebRoot) + "/f.bin", std::string(4096, 'x'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string chunk(reinterpret_cast<const char*>(data), size);
    CheckingSockets sockets;
    {
        ArgBlock block = packArgBlock({packInt(1), packBytes(chunk), packInt(static_cast<std::int32_t>(size))});
        HttpConnection connection(sockets);
        parseRequestBlock(block, connection, kWebRoot);
        connection.getExtension();
        connection.getQueryParam("method");
        connection.getHeader("Range");
        connection.getCookie("a");
        connection.getFormField("a", "utf8", true);
        connection.getFormField("a", "", true);
        if (!chunk.empty() && chunk[0] == 'F') connection.sendFile("f.bin");
        if (!chunk.empty() && chunk[0] == 'P') connection.sendFile(connection.getPath());
    }
    const std::string decoded = percentDecode(chunk);
    if (decoded.size() > chunk.size() || decoded.find('\0') != std::string::npos) std::abort();
    percentDecode(chunk, true);
    return 0;
}
