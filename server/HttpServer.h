#pragma once
// A small HTTP/1.1 server for the web services: one request per connection (answers carry
// "Connection: close"), a request head of at most 16 KiB and a body of at most 4 MiB. A
// malformed or oversized request gets 400 or 413 and ends only its own connection.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/Connection.h"

namespace devserver {

struct HttpRequest {
    std::string method;
    std::string path;                            // percent-decoded, without the query
    std::map<std::string, std::string> query;    // percent-decoded; a repeated key keeps the first
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string peer;  // the numeric address of the connection it came on
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// Decodes %XX and '+' (as a space in queries); false for a broken escape.
bool PercentDecode(const std::string& in, bool plusIsSpace, std::string& out);
// Parses the request line and the header lines (everything before the empty line).
bool ParseRequestHead(const std::string& head, HttpRequest& request);

// Serves one request on `connection`.
void ServeHttp(Connection& connection, const HttpHandler& handler,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace devserver
