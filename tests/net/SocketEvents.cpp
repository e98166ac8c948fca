/*
 * Reserves a loopback port by binding to port 0, which lets the system choose a free number, and
 * reading that number back with getsockname.
 */
#include "tests/net/SocketEvents.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ClosedLoopbackPort::ClosedLoopbackPort() {
    m_descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

void ClosedLoopbackPort::release() {
    if (m_descriptor != -1) ::close(m_descriptor);
    // Makes a second release, such as the destructor's, do nothing.
    m_descriptor = -1;
}
