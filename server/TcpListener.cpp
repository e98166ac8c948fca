/*
 * Listens on a TCP port and accepts connections on its own thread, passing each new descriptor and
 * the peer's address to a callback. listen() must succeed before start(), since it makes both the
 * socket and the pipe that the accept loop polls together. stop() writes to that pipe to end the
 * loop, joins the thread and only then closes the descriptors. The callback runs on the accept
 * thread, so a slow one delays the next accept, and it must not call stop(), which would join its
 * own thread.
 */
#include "server/TcpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace devserver {

namespace {

// Gives an empty string for a family other than IPv4 or IPv6.
std::string NumericAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
    return text;
}

}  // namespace

TcpListener::~TcpListener() { stop(); }

bool TcpListener::listen(const std::string& host, int port, std::string& error, int backlog) {
    if (port < 0 || port > 65535) {
        error = "port " + std::to_string(port) + " is out of range";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return false;
    }
    std::string lastError = "no address for " + host;
    // Tries the resolved addresses in order and keeps the first that binds and listens, so one
    // socket serves one address even if the host has several.
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        // Lets a restarted server bind again while old connections on the port are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, backlog) == 0) {
            m_nFd = fd;
            break;
        }
        // Composed before the close, which may overwrite errno.
        lastError = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
        ::close(fd);
    }
    freeaddrinfo(found);
    if (m_nFd < 0) {
        error = lastError;
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the kernel for the real port, as a request for port 0 leaves the choice to it.
    getsockname(m_nFd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_nPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        ::close(m_nFd);
        // Marked closed, so that stop() does not close a number that may by then belong to another
        // descriptor.
        m_nFd = -1;
        return false;
    }
    m_nWakeRead = pipeFds[0];
    m_nWakeWrite = pipeFds[1];
    return true;
}

void TcpListener::start(Accepted onAccepted) {
    // Stored before the thread starts, so the loop never sees an empty callback in its place.
    m_fnAccepted = std::move(onAccepted);
    m_thread = std::thread([this] { acceptLoop(); });
}

void TcpListener::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_nFd, POLLIN, 0}, {m_nWakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            mp::log("listener on port %d: poll failed: %s", m_nPort, std::strerror(errno));
            return;
        }
        // The wake byte is never read, so the pipe stays readable and a stop request cannot be
        // missed, whether it comes during this poll, the callback or the pause below.
        if (fds[1].revents != 0) return;  // stop requested
        if ((fds[0].revents & POLLIN) == 0) continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(m_nFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // Passing conditions, such as a client that gave up before it was accepted; the loop
            // just polls again.
            if (error == EINTR || error == ECONNABORTED || error == EAGAIN) continue;
            mp::log("listener on port %d: accept failed: %s", m_nPort, std::strerror(error));
            // Out of descriptors: the waiting connection stays readable, so pause instead of
            // spinning (a stop request still ends the pause at once).
            pollfd wake{m_nWakeRead, POLLIN, 0};
            // Pauses up to 100 ms, so a lasting failure is retried, and logged, about ten times a
            // second.
            if (::poll(&wake, 1, 100) > 0) return;
            continue;
        }
        // The descriptor now belongs to the callback; the listener does not close it.
        m_fnAccepted(fd, NumericAddress(peer));
    }
}

void TcpListener::stop() {
    if (m_nWakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(m_nWakeWrite, &byte, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    // After the join no thread uses these; setting each to -1 makes a second stop() do nothing.
    for (int* fd : {&m_nFd, &m_nWakeRead, &m_nWakeWrite}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

}  // namespace devserver
