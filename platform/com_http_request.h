// One HTTP request through the COM request object "WinHttp.WinHttpRequest.5.1".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ComHttpRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    // Set one by one, in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as a byte array when not empty; otherwise bodyText is sent as text.
    std::string bodyBytes;
    std::string bodyText;
};

// Initialises COM for the calling thread for the span of the call. Returns the
// response body's bytes; "" when the object cannot be made or the request fails.
std::string sendComHttpRequest(const ComHttpRequest& request);

}  // namespace platform
