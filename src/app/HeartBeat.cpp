/*
 * Runs a thread that waits on a condition variable and sends one heartbeat each time the interval
 * passes without a stop request. The mutex guards the stop flag and the beat count.
 */
#include "app/HeartBeat.h"

#include "engine/base/Log.h"
#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"

int SendHeartBeat(CClientSocket& socket) {
    _TPacket packet(FN_CG_HEARTBEAT);
    return socket.Send(&packet, static_cast<int>(packet.GetFrameLength()));
}

// thread_ is declared last in the class, so every member run() uses is built before the thread
// starts.
CHeartBeat::CHeartBeat(SocketLookup socket, std::chrono::milliseconds interval)
    : socket_(std::move(socket)), interval_(interval), thread_([this] { run(); }) {}

CHeartBeat::~CHeartBeat() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

int CHeartBeat::beats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return beats_;
}

void CHeartBeat::run() {
    mp::log("HeartBeat : start");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, interval_, [this] { return stop_; })) {
        // The mutex is released for the send, so beats() need not wait for the socket.
        lock.unlock();
        const int sent = SendHeartBeat(socket_());
        mp::log("HeartBeat : %d", sent);
        lock.lock();
        ++beats_;
    }
}
