/*
 * Reads one HTTP request from a connection, parses it, passes it to the handler and sends the
 * answer. ServeHttp drives it: it gathers bytes until the blank line that ends the head, has
 * ParseRequestHead fill the request, then reads as much body as Content-Length names. One deadline
 * covers all receiving, and when it passes or the peer closes early, the function returns without
 * an answer.
 */
#include "server/HttpServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"

namespace devserver {

namespace {

constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;

// A status missing here still gets a valid status line, with the word "Status" as its reason.
const char* StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Touches ASCII letters only, whatever the locale. ServeHttp relies on it to find "content-length"
// however the client spelled it.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Receives more bytes into `buffer` within the deadline; false on end, error or time-out.
bool ReceiveMore(Connection& connection, std::string& buffer, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Recomputed on every pass, so an interrupted wait resumes with the time that is left. The
        // deadline is absolute, so a client sending a byte at a time cannot stretch it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{connection.fd(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[8192];
        const ssize_t n = ::recv(connection.fd(), chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

void Send(Connection& connection, const HttpResponse& response) {
    std::ostringstream head;
    head << "HTTP/1.1 " << response.status << ' ' << StatusText(response.status) << "\r\n"
         << "Content-Type: " << response.contentType << "\r\n"
         << "Content-Length: " << response.body.size() << "\r\n"
         << "Connection: close\r\n\r\n";
    const std::string text = head.str() + response.body;
    connection.sendBytes(text.data(), text.size());
}

HttpResponse Plain(int status) {
    HttpResponse response;
    response.status = status;
    response.body = StatusText(status);
    return response;
}

}  // namespace

bool PercentDecode(const std::string& in, bool plusIsSpace, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            // Both digits must be present: "%4" at the end of the input is refused, "%41" gives
            // 'A'.
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

// `request` is filled as parsing goes on, so after false it may be half filled and must not be
// used.
bool ParseRequestHead(const std::string& head, HttpRequest& request) {
    std::istringstream lines(head);
    std::string line;
    if (!std::getline(lines, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    request.method = line.substr(0, first);
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4.
    const std::string target = line.substr(first + 1, second - first - 1);
    if (line.compare(second + 1, 5, "HTTP/") != 0 || target.empty() || target[0] != '/') return false;
    // The query is split off before decoding, so an encoded %3F stays part of the path. Pairs are
    // likewise split at '&' and '=' first, which lets a value contain either in encoded form.
    const size_t question = target.find('?');
    if (!PercentDecode(target.substr(0, question), false, request.path)) return false;
    if (question != std::string::npos) {
        std::istringstream pairs(target.substr(question + 1));
        std::string pair;
        while (std::getline(pairs, pair, '&')) {
            if (pair.empty()) continue;
            const size_t eq = pair.find('=');
            std::string key, value;
            // Without '=' the whole pair becomes the key and the value stays empty.
            if (!PercentDecode(pair.substr(0, eq), true, key)) return false;
            if (eq != std::string::npos && !PercentDecode(pair.substr(eq + 1), true, value)) return false;
            request.query.emplace(key, value);
        }
    }
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        // Assignment makes the last of several equal headers win, while emplace above keeps the
        // first query value.
        request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    return true;
}

void ServeHttp(Connection& connection, const HttpHandler& handler, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string buffer;
    size_t headEnd = std::string::npos;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHead) {
            Send(connection, Plain(400));
            return;
        }
        if (!ReceiveMore(connection, buffer, deadline)) return;
    }
    // The loop checks the size before receiving, so one more chunk can carry the head past the
    // limit: 16000 bytes plus 8192 may end a head at 20000, which is caught here.
    if (headEnd > kMaxHead) {
        Send(connection, Plain(400));
        return;
    }
    HttpRequest request;
    if (!ParseRequestHead(buffer.substr(0, headEnd), request)) {
        mp::log("web connection %llu: malformed request; 400", static_cast<unsigned long long>(connection.id()));
        Send(connection, Plain(400));
        return;
    }
    request.peer = connection.peerAddress();
    size_t bodyLength = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
        char* end = nullptr;
        // strtoull reports overflow only through errno, so an old value must be cleared first. It
        // also accepts a minus sign and wraps the number, hence the separate test for '-'.
        errno = 0;
        const unsigned long long value = std::strtoull(it->second.c_str(), &end, 10);
        if (it->second.empty() || *end != '\0' || errno != 0 || it->second[0] == '-') {
            Send(connection, Plain(400));
            return;
        }
        // Checked before any more of the body is received. Exactly 4 MiB is still accepted.
        if (value > kMaxBody) {
            Send(connection, Plain(413));
            return;
        }
        bodyLength = static_cast<size_t>(value);
    }
    // The last receive may have brought body bytes along with the head; they start after the 4
    // bytes of the separator.
    request.body = buffer.substr(headEnd + 4);
    while (request.body.size() < bodyLength)
        if (!ReceiveMore(connection, request.body, deadline)) return;
    // Drops bytes beyond the announced length: with a length of 5 and 9 bytes received, 5 remain.
    // Without a Content-Length header the body is empty.
    request.body.resize(bodyLength);
    Send(connection, handler(request));
}

}  // namespace devserver
