// The request callback of the local HTTP server: the help pages, the icon and
// the API methods that start, close and log instances, switch the product and
// the boot order and read the instance list.
#pragma once

#include <string>

class HttpConnection;

// Fills the response of one parsed request; runs in a worker thread of the
// server, which sends the reply when it releases the connection.
void handleHttpRequest(HttpConnection& connection);
int findApiInstanceRow(const std::string& name);
