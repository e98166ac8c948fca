/*
 * Runs one accept thread and one forwarding thread per connection pair, all polling with a short
 * timeout so that they notice m_stop. The accept thread lists both descriptors of a pair in m_open
 * and starts the forwarder, which later takes them off the list and closes them. m_mutex guards
 * that list, so cut() can run while pairs come and go. Destruction stops accepting first, then
 * cuts, then joins.
 */
#include "TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace harness {

namespace {

constexpr int kPollMs = 50;  // how soon a stop is seen

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TcpRelay::TcpRelay(int targetPort) : m_targetPort(targetPort) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

TcpRelay::~TcpRelay() {
    m_stop = true;
    // New pairs come from the accept thread alone, so once it is joined the cut and the loop below
    // reach every forwarder.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    // A forwarder blocked in send() does not look at m_stop; the shutdown ends that call, so its
    // join can finish.
    cut();
    for (std::thread& t : m_threads) t.join();
    if (m_listener >= 0) close(m_listener);
}

void TcpRelay::cut() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Shut down, not closed: the forwarding thread owns the descriptors and closes them.
    for (int fd : m_open) shutdown(fd, SHUT_RDWR);
}

void TcpRelay::acceptLoop() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client < 0) continue;
        const int target = connectTo(m_targetPort);
        if (target < 0) {
            close(client);
            continue;
        }
        // A client whose target could not be reached was closed above and is not counted.
        ++m_accepted;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open.push_back(client);
        m_open.push_back(target);
        m_threads.emplace_back([this, client, target] { forward(client, target); });
    }
}

void TcpRelay::forward(int client, int target) {
    char buffer[16384];
    bool open = true;
    while (open && !m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        if (poll(p, 2, kPollMs) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int from = i == 0 ? client : target;
            const int to = i == 0 ? target : client;
            const ssize_t n = read(from, buffer, sizeof buffer);
            if (n <= 0) {
                open = false;
                break;
            }
            for (ssize_t sent = 0; sent < n;) {
                // send() may take only part: with n = 10000 and 6000 taken, the next round offers
                // the remaining 4000. MSG_NOSIGNAL makes a vanished receiver an error return
                // instead of a SIGPIPE, which by default ends the process.
                const ssize_t m = send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                if (m <= 0) {
                    open = false;
                    break;
                }
                sent += m;
            }
        }
    }
    // Held until both are closed, so cut() cannot hit a descriptor number that was closed here and
    // reused elsewhere.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both ends go together: the peer of a closed end sees it gone.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(), [&](int fd) { return fd == client || fd == target; }),
                 m_open.end());
    shutdown(client, SHUT_RDWR);
    shutdown(target, SHUT_RDWR);
    close(client);
    close(target);
}

}  // namespace harness
