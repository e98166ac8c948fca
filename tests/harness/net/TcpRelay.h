#pragma once
// A TCP relay on a free loopback port that forwards every connection it accepts to a port of
// this machine, both ways. cut() closes every connection it carries at once, as a lost
// network does: each side finds its peer gone, and a new connection through the relay is
// forwarded again (the client's reconnect).
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace harness {

class TcpRelay {
public:
    explicit TcpRelay(int targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    // The relay's own port; 0 when it could not listen.
    int port() const { return m_port; }
    void cut();
    // Connections accepted so far.
    int accepted() const { return m_accepted; }

private:
    void acceptLoop();
    void forward(int client, int target);

    int m_targetPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::vector<int> m_open;  // both ends of every live pair
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

}  // namespace harness
