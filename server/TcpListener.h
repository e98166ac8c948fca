#pragma once
// A listening TCP socket with its accept thread. Each accepted connection is handed to the
// owner's callback with the peer's numeric address.
#include <functional>
#include <string>
#include <thread>

namespace devserver {

class TcpListener {
public:
    using Accepted = std::function<void(int fd, std::string peerAddress)>;

    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds and listens on host:port (port 0: a free port) with room for `backlog` connections
    // waiting to be accepted (the kernel may cap it); false with `error` set.
    bool listen(const std::string& host, int port, std::string& error, int backlog = 1024);
    // The port actually bound (the free port chosen for 0).
    int port() const { return m_nPort; }
    // Starts the accept thread.
    void start(Accepted onAccepted);
    // Stops accepting, ends the thread and closes the socket. Safe to call twice.
    void stop();

private:
    void acceptLoop();

    int m_nFd = -1;
    int m_nWakeRead = -1;  // the stop request wakes the accept thread through this pipe
    int m_nWakeWrite = -1;
    int m_nPort = 0;
    Accepted m_fnAccepted;
    std::thread m_thread;
};

}  // namespace devserver
