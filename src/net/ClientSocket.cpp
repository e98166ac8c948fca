#include "net/ClientSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"
#include "net/FrameCutter.h"

std::mutex g_MutexSend;

// What one receive thread owns: its descriptor (it closes it when it ends, so the number is
// never reused while anyone may still act on it) and the flags it shares with the socket.
struct CClientSocket::ReceiveSession {
    int descriptor = -1;
    size_t bufferSize = DEFAULT_BUFFER_SIZE;
    char host[HOST_CAPACITY] = {};  // for the thread's log lines; the socket's may change
    int port = 0;
    std::atomic<bool> stop{false};  // set by Close and CloseThread; checked between receives
    bool descriptorClosed = false;  // guarded by m_mutex
    bool ended = false;             // guarded by m_mutex; signalled through m_condThreadEnd
};

thread_local std::shared_ptr<CClientSocket::ReceiveSession> CClientSocket::t_pCurrentSession;

namespace {

constexpr int kReceiveWaitMs = 100;  // bound of one wait for readability
constexpr int kSendStallMs = 1000;   // longest wait for room to finish a started frame
constexpr auto kThreadEndWait = std::chrono::seconds(2);

// Writes the whole frame. A frame the kernel takes only in part is finished while the
// connection accepts more within kSendStallMs; nothing sent at all returns -1 so that the
// caller may try again later. A frame left cut short would make every later byte
// unreadable for the server, so the connection is shut down in that case.
int SendWholeFrame(int descriptor, const uint8_t* data, size_t length) {
    size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendStallMs);
    while (sent < length) {
        const ssize_t n = ::send(descriptor, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && sent > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{descriptor, POLLOUT, 0};
            if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) > 0) continue;
        }
        break;
    }
    if (sent == length) return static_cast<int>(sent);
    if (sent > 0) {
        mp::log("CClientSocket: a frame went out cut short (%zu of %zu bytes); closing the connection", sent, length);
        ::shutdown(descriptor, SHUT_RDWR);
    }
    return -1;
}

}  // namespace

CClientSocket::CClientSocket() = default;

CClientSocket::~CClientSocket() {
    Close();
    EndThread(false);  // the thread uses this object: wait for it however long it takes
}

int CClientSocket::GetState() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nState;
}

int CClientSocket::GetSocketBufferSize() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSocketBufferSize;
}

int CClientSocket::GetUserBufferSize() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nUserBufferSize;
}

void CClientSocket::SetSocketBufferSize(int size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nSocketBufferSize = size;
}

void CClientSocket::SetUserBufferSize(int size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nUserBufferSize = size;
}

bool CClientSocket::StoreAddress(const char* host, int port) {
    if (host == nullptr) return false;
    const size_t length = ::strnlen(host, HOST_CAPACITY);
    if (length >= HOST_CAPACITY) return false;
    char copy[HOST_CAPACITY] = {};  // `host` may be this socket's own host field
    std::memcpy(copy, host, length);
    std::memcpy(m_szHost, copy, HOST_CAPACITY);
    m_nPort = port;
    return true;
}

bool CClientSocket::SetAddress(const char* host, int port) {
    if (!StoreAddress(host, port)) {
        mp::log("CClientSocket: host name refused (more than %d characters)", HOST_CAPACITY - 1);
        return false;
    }
    return true;
}

int CClientSocket::Connect(const char* host, int port) {
    if (GetState() != STATE_CLOSED) return 1;
    if (!SetAddress(host, port)) return -1;
    return Open();
}

int CClientSocket::Open() {
    int socketBufferSize = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nState != STATE_CLOSED) return 1;
        m_nState = STATE_OPENING;
        socketBufferSize = m_nSocketBufferSize;
    }
    CloseThread();

    int descriptor = -1;
    auto fail = [&](const char* what, int error) {
        mp::log("CClientSocket: cannot open %s:%d: %s (%s)", m_szHost, m_nPort, what,
                error ? std::strerror(error) : "-");
        if (descriptor != -1) ::close(descriptor);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nState == STATE_OPENING) m_nState = STATE_CLOSED;
        return -1;
    };

    if (m_nPort <= 0 || m_nPort > 65535) return fail("port out of range", 0);
    descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return fail("socket", errno);
    const int reuse = 1;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &socketBufferSize, sizeof socketBufferSize) != 0 ||
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &socketBufferSize, sizeof socketBufferSize) != 0 ||
        ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        return fail("socket options", errno);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int resolved = ::getaddrinfo(m_szHost, nullptr, &hints, &found);
    if (resolved != 0 || found == nullptr) {
        mp::log("CClientSocket: cannot resolve \"%s\": %s", m_szHost, ::gai_strerror(resolved));
        return fail("name resolution", 0);
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(m_nPort));

    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return fail("non-blocking mode", errno);

    // Not waited for: a connection that fails shows up on the receive thread as a receive
    // error and ends the connection there.
    (void)::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nState != STATE_OPENING) {  // closed from another thread meanwhile
            ::close(descriptor);
            return -1;
        }
        m_nSocket = descriptor;
        if (StartThreadLocked(descriptor) == 0) {
            m_nSocket = -1;
            m_nState = STATE_CLOSED;
            ::close(descriptor);
            descriptor = -1;
        } else {
            m_nState = STATE_CONNECTED;
        }
    }
    if (descriptor == -1) {
        mp::log("CClientSocket: no receive thread for %s:%d; connection closed", m_szHost, m_nPort);
        if (m_fnDisconnect) m_fnDisconnect(this);
        return -1;
    }
    if (m_fnConnectComplete) m_fnConnectComplete(this);
    return 0;
}

int CClientSocket::StartThreadLocked(int descriptor) {
    if (descriptor == -1 || m_thread.joinable()) return 0;
    auto session = std::make_shared<ReceiveSession>();
    session->descriptor = descriptor;
    session->bufferSize = m_nUserBufferSize > 0 ? static_cast<size_t>(m_nUserBufferSize) : 0;
    std::memcpy(session->host, m_szHost, HOST_CAPACITY);
    session->port = m_nPort;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        try {
            m_thread = std::thread([this, session] {
                t_pCurrentSession = session;
                Worker();
                t_pCurrentSession.reset();
            });
            m_pSession = session;
            return 1;
        } catch (const std::system_error& e) {
            mp::log("CClientSocket: receive thread not started (try %d of 3): %s", attempt, e.what());
        }
    }
    return 0;
}

int CClientSocket::OpenThread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return StartThreadLocked(m_nSocket);
}

int CClientSocket::CloseThread() { return EndThread(true); }

int CClientSocket::EndThread(bool bounded) {
    std::shared_ptr<ReceiveSession> session;
    std::thread thread;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) return 0;
        session = m_pSession;
        session->stop = true;
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // Called from a callback on the receive thread itself: it ends on its own after
            // the callback returns.
            m_thread.detach();
            m_pSession.reset();
            return 1;
        }
        if (bounded) {
            ended = m_condThreadEnd.wait_for(lock, kThreadEndWait, [&] { return session->ended; });
        } else {
            m_condThreadEnd.wait(lock, [&] { return session->ended; });
            ended = true;
        }
        if (!session->descriptorClosed) {
            // Still running: cut its connection so that it ends at its next receive; it
            // closes its own descriptor then and no longer touches this socket's state.
            ::shutdown(session->descriptor, SHUT_RDWR);
            if (m_nSocket == session->descriptor) {
                m_nSocket = -1;
                m_nState = STATE_CLOSED;
            }
        }
        thread = std::move(m_thread);
        m_pSession.reset();
    }
    if (ended) {
        thread.join();
    } else {
        mp::log("CClientSocket: the receive thread did not end within 2 s; it finishes on its own");
        thread.detach();
    }
    return 1;
}

void CClientSocket::Close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nState == STATE_CLOSED) return;
        m_nState = STATE_CLOSED;
        if (m_nSocket != -1) {
            if (m_pSession && m_pSession->descriptor == m_nSocket && !m_pSession->descriptorClosed) {
                // Wakes the receive thread, which closes the descriptor as it ends.
                m_pSession->stop = true;
                ::shutdown(m_nSocket, SHUT_RDWR);
            } else {
                ::close(m_nSocket);
            }
            m_nSocket = -1;
        }
    }
    if (m_fnDisconnect) m_fnDisconnect(this);
}

int CClientSocket::Send(_TPacket* packet, int len) {
    if (packet == nullptr || len <= 0 || GetState() != STATE_CONNECTED) return 0;
    if (static_cast<uint64_t>(len) != packet->GetFrameLength() ||
        (packet->m_nBodySize > 0 && packet->m_pBody == nullptr)) {
        mp::log("CClientSocket::Send: message %d refused: length %d for a frame of %llu bytes", packet->m_nMsgID, len,
                static_cast<unsigned long long>(packet->GetFrameLength()));
        return -1;
    }
    const std::vector<uint8_t> frame = packet->ToFrame();  // built before any lock is taken
    std::lock_guard<std::mutex> sendLock(g_MutexSend);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nState != STATE_CONNECTED || m_nSocket == -1) return 0;
    return SendWholeFrame(m_nSocket, frame.data(), frame.size());
}

void CClientSocket::Worker() {
    const std::shared_ptr<ReceiveSession> session = t_pCurrentSession;
    if (!session) return;
    const int descriptor = session->descriptor;
    int error = 0;
    {
        FrameCutter frames(session->bufferSize);  // the receive buffer, for the thread's life
        auto deliver = [&](const char* frame, size_t length) {
            if (session->stop) return false;
            if (m_fnRecvComplete) m_fnRecvComplete(this, frame, static_cast<int>(length));
            return !session->stop;
        };
        while (!session->stop) {
            pollfd p{descriptor, POLLIN, 0};
            const int ready = ::poll(&p, 1, kReceiveWaitMs);
            if (ready < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            if (ready == 0) continue;
            const ssize_t received = ::recv(descriptor, frames.writePtr(), frames.writable(), 0);
            if (received < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                error = errno;
                break;
            }
            if (received == 0) break;  // the server closed the connection
            if (frames.commit(static_cast<size_t>(received), deliver) == FrameCutter::Result::TooLong) {
                mp::log("CClientSocket: %s:%d announced a frame longer than %zu bytes; closing", session->host,
                        session->port, frames.maxFrameLength());
                error = EMSGSIZE;
                break;
            }
        }
    }
    FinishReceive(session, error);
}

void CClientSocket::FinishReceive(const std::shared_ptr<ReceiveSession>& session, int errorNumber) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A thread that ends late must not touch a newer connection of this socket.
        if (m_pSession == session && m_nSocket == session->descriptor) {
            m_nState = STATE_CLOSED;
            m_nSocket = -1;
        }
        ::close(session->descriptor);
        session->descriptorClosed = true;
    }
    if (m_fnError) m_fnError(this, 1, errorNumber);
    if (m_fnDisconnect) m_fnDisconnect(this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session->ended = true;
    }
    m_condThreadEnd.notify_all();
}
