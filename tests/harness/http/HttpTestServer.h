#pragma once
// A small HTTP/1.1 server on loopback for tests of the HTTP layer.
//
// It serves the answer given for each path (the query is not part of the match; unknown paths get
// 404), can fail the next n requests of a path (status 500, or by closing the connection
// without an answer), can wait before answering a path (a time, or until the test releases
// it), and records every request it received (method, path, query, headers, body) in arrival
// order. Connections are kept alive as HTTP/1.1 clients expect; "Expect: 100-continue" is
// honoured. Each connection has its own thread; the destructor stops everything, cutting short
// any delay or hold.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harness {

class HttpTestServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain";
        std::vector<std::string> extraHeaders;  // whole lines, e.g. "Location: /elsewhere"
    };

    struct Received {
        std::string method;
        std::string path;   // without the query
        std::string query;  // the text after "?", without it
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The value of the first header of that name (case-insensitive), "" when absent.
        std::string header(const std::string& name) const;
    };

    enum class Failure { ServerError, CloseConnection };

    // Listens on 127.0.0.1 on a free port.
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() + path
    std::string url(const std::string& path) const;

    void serve(const std::string& path, Answer answer);
    void serve(const std::string& path, std::string body, std::string contentType = "text/plain");
    // The next `times` requests of `path` fail; later ones get the served answer.
    void failNext(const std::string& path, int times, Failure how = Failure::ServerError);
    // Every request of `path` waits this long before it is answered (or failed).
    void setDelay(const std::string& path, std::chrono::milliseconds delay);
    // Requests of `path` wait unanswered until release(path): an answer that must come after
    // something the test does, however slow the machine.
    void hold(const std::string& path);
    void release(const std::string& path);

    std::vector<Received> received() const;
    size_t requestCount(const std::string& path) const;
    // Waits until `path` was asked at least `count` times; false on time-out.
    bool waitForRequests(const std::string& path, size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Route {
        Answer answer;
        bool served = false;
        int failuresLeft = 0;
        Failure failure = Failure::ServerError;
        std::chrono::milliseconds delay{0};
        bool held = false;
    };

    void acceptLoop();
    void serveConnection(int fd);
    // False when the connection must close.
    bool answer(int fd, const Received& request);

    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<Received> received_;
    std::vector<int> connectionFds_;
    std::vector<std::thread> connectionThreads_;
};

// A port where connection attempts hang: it listens but never accepts, and its backlog is filled
// at start, so the kernel leaves further handshakes unanswered. For connect time-outs.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace harness
