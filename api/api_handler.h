// The request callback of the local HTTP server: the help pages, the icon and
// the API methods that start, close and log instances, switch the product and
// the boot order and read the instance list.
#pragma once

#include <string>

#include "api/arg_block.h"

class HttpConnection;

// One received chunk {connSocket, requestData, requestLength}; runs in the
// connection's thread. The reply goes out when the connection is released.
void handleHttpRequest(ArgBlock& block);
// Fills the response of a parsed request.
void answerHttpRequest(HttpConnection& connection);
int findApiInstanceRow(const std::string& name);
