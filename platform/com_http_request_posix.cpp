// Host build: there is no COM; every request fails.
#include "platform/com_http_request.h"

namespace platform {

std::string sendComHttpRequest(const ComHttpRequest&) {
    return {};
}

}  // namespace platform
