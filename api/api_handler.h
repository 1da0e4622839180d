// The request callback of the local HTTP server: the help pages, the icon and
// the API methods that start, close and log instances, switch the product and
// the boot order and read the instance list.
#pragma once

#include <string>

#include "api/arg_block.h"

class HttpConnection;
class SocketObject;

// One request {connSocket, requestData, requestLength}; runs in a worker
// thread of the server. The reply goes out through replies when the
// connection is released.
void handleHttpRequest(ArgBlock& block, SocketObject& replies);
// Fills the response of a parsed request.
void answerHttpRequest(HttpConnection& connection);
int findApiInstanceRow(const std::string& name);
