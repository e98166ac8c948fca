#pragma once
// The heartbeat thread: sends message 15000 (empty body, 16 bytes) on the game connection
// every 20 s for the whole run. While the connection is not up the send does nothing, so the
// beat needs no coordination with connecting and reconnecting: it resumes by itself.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CClientSocket;

class CHeartBeat {
public:
    static constexpr std::chrono::seconds kInterval{20};

    // The connection a beat goes out on, looked up at every beat.
    using SocketLookup = std::function<CClientSocket&()>;

    // Starts the thread. The first beat goes out one interval after the start: at library
    // load nothing is connected yet (a beat would do nothing), and waiting keeps the thread
    // off the sockets until every process-wide object has been built. The socket is looked
    // up only then for the same reason: the objects of other files may not exist yet while
    // this one is being built.
    explicit CHeartBeat(SocketLookup socket, std::chrono::milliseconds interval = kInterval);
    // Stops and joins the thread (at process exit).
    ~CHeartBeat();
    CHeartBeat(const CHeartBeat&) = delete;
    CHeartBeat& operator=(const CHeartBeat&) = delete;

    // Beats sent so far (whether or not the connection took them).
    int beats() const;

private:
    void run();

    SocketLookup socket_;
    const std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    int beats_ = 0;
    std::thread thread_;
};

// Builds and sends one heartbeat on `socket`; returns what the socket's Send reported.
int SendHeartBeat(CClientSocket& socket);
