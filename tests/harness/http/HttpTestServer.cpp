/*
 * Runs a small HTTP/1.1 server on loopback for tests, and also offers a port where connecting
 * hangs. One thread accepts; each connection gets its own thread, which reads a request, records
 * it and answers from the route table until the connection ends. Routes, recorded requests, open
 * descriptors and the stop flag share one mutex, and one condition variable wakes both held
 * answers and waiting tests. The destructor sets the flag and shuts the sockets down before
 * joining, since threads blocked in a call would not end otherwise.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace harness {

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for a negative char other than
               // EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads more bytes into `buffer`; false on end of stream or error.
bool readMore(int fd, std::string& buffer) {
    char chunk[4096];
    for (;;) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

int listenOnLoopback(int backlog, uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen on loopback failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

const char* reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

std::string HttpTestServer::Received::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoreCase(key, name)) return value;
    return "";
}

HttpTestServer::HttpTestServer() {
    listenFd_ = listenOnLoopback(64, port_);
    // Started last, as acceptLoop uses listenFd_ at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Wakes threads blocked in recv or send. Descriptors in the list are still open, because
        // serveConnection removes and closes them under this same lock.
        for (int fd : connectionFds_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joined before the listening socket is closed, so the accept loop never uses a descriptor
    // number that has been given to something else. The mutex is free by now; the threads need it
    // to finish.
    acceptThread_.join();
    ::close(listenFd_);
    // No new connection threads start once the accept loop has ended.
    for (auto& t : connectionThreads_) t.join();
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string HttpTestServer::url(const std::string& path) const { return baseUrl() + path; }

void HttpTestServer::serve(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Creates the route if needed and otherwise keeps its delay, hold and remaining failures, so
    // those can be set before or after the answer.
    Route& route = routes_[path];
    route.answer = std::move(answer);
    route.served = true;
}

void HttpTestServer::serve(const std::string& path, std::string body, std::string contentType) {
    serve(path, Answer{200, std::move(body), std::move(contentType), {}});
}

void HttpTestServer::failNext(const std::string& path, int times, Failure how) {
    std::lock_guard<std::mutex> lock(mutex_);
    Route& route = routes_[path];
    route.failuresLeft = times;
    route.failure = how;
}

void HttpTestServer::setDelay(const std::string& path, std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path].delay = delay;
}

void HttpTestServer::hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A held request is still read and recorded, so a test can wait for it to arrive before
    // calling release.
    routes_[path].held = true;
}

void HttpTestServer::release(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].held = false;
    }
    changed_.notify_all();
}

std::vector<HttpTestServer::Received> HttpTestServer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

size_t HttpTestServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(
        std::count_if(received_.begin(), received_.end(), [&](const Received& r) { return r.path == path; }));
}

bool HttpTestServer::waitForRequests(const std::string& path, size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all requests for the path since the server started, not just those after this call.
    // On a timeout the result is the condition checked one last time.
    return changed_.wait_for(lock, timeout, [&] {
        return static_cast<size_t>(std::count_if(received_.begin(), received_.end(),
                                                 [&](const Received& r) { return r.path == path; })) >= count;
    });
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A client that gave up before being accepted must not end the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // shut down
        }
        // The flag check and the registration share one lock: either the destructor finds this
        // descriptor in the list, or the loop sees the flag and closes it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connectionFds_.push_back(fd);
        connectionThreads_.emplace_back([this, fd] { serveConnection(fd); });
    }
}

// Reads one whole request (head and body) from the connection; false when it closed or the
// request line is malformed. Bytes of the next request stay in `buffer`.
static bool readRequest(int fd, std::string& buffer, HttpTestServer::Received& request) {
    size_t headerEnd;
    // The head may arrive in several pieces, so reading goes on until the blank line is there.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!readMore(fd, buffer)) return false;
    std::string head = buffer.substr(0, headerEnd);
    buffer.erase(0, headerEnd + 4);

    // With no header lines there is no line break in `head`; min then makes the request line run
    // to its end.
    size_t lineEnd = std::min(head.find("\r\n"), head.size());
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Two spaces are required. "GET /a?x=1 HTTP/1.1" gives method GET, path /a and query x=1.
    if (sp2 == std::string::npos) return false;
    request.method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos) request.query = target.substr(q + 1);

    for (size_t pos = lineEnd + 2; pos < head.size();) {
        size_t end = std::min(head.find("\r\n", pos), head.size());
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        pos = end + 2;
    }

    // A missing header reads as an empty string and gives 0, so the body is empty. Only
    // Content-Length is used to measure a body.
    size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
    // Such a client holds the body back until it is told to go on. If the body is already in the
    // buffer, the interim reply is left out.
    if (equalsIgnoreCase(request.header("Expect"), "100-continue") && buffer.size() < length &&
        !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;
    while (buffer.size() < length)
        if (!readMore(fd, buffer)) return false;
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
}

void HttpTestServer::serveConnection(int fd) {
    std::string buffer;
    for (;;) {
        Received request;
        if (!readRequest(fd, buffer, request)) break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before answering, so that waitForRequests can see a request whose answer is
            // delayed or held.
            received_.push_back(request);
        }
        changed_.notify_all();
        if (!answer(fd, request) || equalsIgnoreCase(request.header("Connection"), "close")) break;
    }
    // Removing and closing happen under one lock, so the destructor cannot shut down a number that
    // has been reused.
    std::lock_guard<std::mutex> lock(mutex_);
    connectionFds_.erase(std::remove(connectionFds_.begin(), connectionFds_.end(), fd), connectionFds_.end());
    ::close(fd);
}

bool HttpTestServer::answer(int fd, const Received& request) {
    Answer answer{404, "not found", "text/plain", {}};
    bool fail = false;
    Failure how = Failure::ServerError;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = routes_.find(request.path);
        if (it != routes_.end()) {
            Route& route = it->second;
            // True only if the server stops during the delay. The lock is given up while waiting,
            // so other connections and the test carry on.
            if (route.delay.count() > 0 && changed_.wait_for(lock, route.delay, [&] { return stopping_; }))
                return false;
            changed_.wait(lock, [&] { return stopping_ || !route.held; });
            if (stopping_) return false;
            // Checked after the waits, so a setting changed meanwhile applies. With failNext(path,
            // 2), the first two requests fail and the third gets the normal answer. A route with
            // only a delay or a hold falls through to the 404.
            if (route.failuresLeft > 0) {
                --route.failuresLeft;
                fail = true;
                how = route.failure;
            } else if (route.served) {
                // Copied, so that sending happens without the lock.
                answer = route.answer;
            }
        }
    }
    // Returning false without sending a byte makes serveConnection close the connection.
    if (fail && how == Failure::CloseConnection) return false;
    if (fail) answer = Answer{500, "failure requested by the test", "text/plain", {}};

    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonFor(answer.status) + "\r\n" +
                       "Content-Type: " + answer.contentType + "\r\n" +
                       "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    // Each extra header is a whole line without its line ending.
    for (const auto& line : answer.extraHeaders) head += line + "\r\n";
    head += "\r\n";
    return sendAll(fd, head + answer.body);
}

UnansweredPort::UnansweredPort() {
    // The smallest backlog, so that a few connections fill it; nothing here ever accepts one.
    listenFd_ = listenOnLoopback(0, port_);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // Connect until one handshake is left hanging: from then on the backlog is full.
    for (int i = 0; i < 32; ++i) {
        // Non-blocking, so that connect returns at once and poll can tell a finished handshake
        // from a hanging one.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        // Kept open until the destructor, since these connections are what fills the backlog.
        fillers_.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
        if (errno != EINPROGRESS) break;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) == 0) break;  // hanging: the backlog is full
    }
}

UnansweredPort::~UnansweredPort() {
    for (int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

std::string UnansweredPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace harness
