#pragma once
// Records what a socket's callbacks report, and lets a test wait for it with a bound.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "net/ClientSocket.h"
#include "tests/harness/net/WireFrame.h"

class SocketEvents {
public:
    int connects = 0;
    int disconnects = 0;
    int errors = 0;
    int lastErrorKind = 0;
    int lastErrorNumber = 0;
    std::vector<harness::Bytes> frames;
    // Runs on the receive thread for each frame, before it is recorded (outside the lock).
    std::function<void(const harness::Bytes&)> onFrame;

    void attach(CClientSocket& socket) {
        socket.SetConnectCompleteCallback([this](CClientSocket*) { update([&] { ++connects; }); });
        socket.SetRecvCompleteCallback([this](CClientSocket*, const char* frame, int length) {
            harness::Bytes bytes(frame, frame + length);
            if (onFrame) onFrame(bytes);
            update([&] { frames.push_back(std::move(bytes)); });
        });
        socket.SetDisconnectCallback([this](CClientSocket*) { update([&] { ++disconnects; }); });
        socket.SetErrorCallback([this](CClientSocket*, int kind, int error) {
            update([&] {
                ++errors;
                lastErrorKind = kind;
                lastErrorNumber = error;
            });
        });
    }

    // Waits until `condition` (checked under the lock) holds; false after `timeout`.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, condition);
    }

    template <class Read>
    auto read(Read&& read) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return read();
    }

private:
    template <class Change>
    void update(Change&& change) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A loopback port nothing listens on. While the object lives the port stays bound (but
// not listening), so a connection to it is refused and no other test can take it.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort() { release(); }
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
    int port() const { return m_port; }
    void release();  // frees the number for a test that wants to listen on it

private:
    int m_descriptor = -1;
    int m_port = 0;
};
